#include "port/ServiceProcess.h"

#include <windows.h>
#include <winternl.h>

#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "port/win32/EventLog.h"
#include "port/win32/KernelHandles.h"
#include "port/win32/StandardErrorLog.h"

namespace cfg {

namespace {

// Whether services.exe, the service control manager, started this
// process. Asked before any connection is tried: the attempt of a process
// that no manager started takes seconds (under Wine, 10).
bool StartedByServiceManager() {
  PROCESS_BASIC_INFORMATION basic{};
  if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0)
    return false;
  const UniqueHandle parent(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                        static_cast<DWORD>(basic.InheritedFromUniqueProcessId)));
  wchar_t image[MAX_PATH] = {}, system[MAX_PATH] = {};
  DWORD length = MAX_PATH;
  if (!parent || !QueryFullProcessImageNameW(parent.Get(), 0, image, &length)) return false;
  const UINT systemLength = GetSystemDirectoryW(system, MAX_PATH);
  if (systemLength == 0 || systemLength + 14 > MAX_PATH) return false;
  std::wcscat(system, L"\\services.exe");
  return CompareStringOrdinal(image, -1, system, -1, TRUE) == CSTR_EQUAL;
}

class ScmProcess;
// The manager calls ServiceMain with no context of ours: the one
// connection of this process is found here (a service process has one).
ScmProcess* connected = nullptr;

class ScmProcess : public ServiceProcess {
 public:
  explicit ScmProcess(std::function<void()> onStop) : onStop_(std::move(onStop)) {}
  ~ScmProcess() override;

  bool Connect();
  void Running() override;
  void Stopping() override { Report(SERVICE_STOP_PENDING, StopWaitMs); }
  void Stopped(int exitCode, bool restartWanted) override;

  static void WINAPI Main(DWORD argc, LPWSTR* argv);
  static DWORD WINAPI Control(DWORD control, DWORD, void*, void* context);

 private:
  static constexpr DWORD StartWaitMs = 30000;  // a broker's connection can take that long
  static constexpr DWORD StopWaitMs = 15000;

  void Report(DWORD state, DWORD waitHintMs, DWORD exitCode = NO_ERROR, DWORD ownCode = 0);

  const std::function<void()> onStop_;
  UniqueHandle started_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  UniqueHandle finished_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::thread dispatcher_;
  std::atomic<bool> dispatching_{false};  // set before started_
  std::mutex mutex_;          // the status: the handler's thread and the program's
  SERVICE_STATUS_HANDLE status_ = nullptr;
  std::string name_;  // the service's, as the manager started it
  bool toldRunning_ = false;
  SERVICE_STATUS state_{SERVICE_WIN32_OWN_PROCESS, SERVICE_START_PENDING, 0, NO_ERROR, 0, 0, 0};
  EventLog log_ = EventLog::Open();
  std::unique_ptr<StandardErrorLog> errors_;
};

bool ScmProcess::Connect() {
  if (!started_ || !finished_) return false;
  // The dispatcher's thread belongs to the manager until every service of
  // the process has stopped; the program goes on on its own thread.
  dispatcher_ = std::thread([this] {
    static wchar_t anyName[] = L"";  // one service in its own process: the name is not looked at
    const SERVICE_TABLE_ENTRYW table[] = {{anyName, &ScmProcess::Main}, {nullptr, nullptr}};
    if (!StartServiceCtrlDispatcherW(table)) SetEvent(started_.Get());
  });
  WaitForSingleObject(started_.Get(), INFINITE);
  if (!dispatching_) {
    // Either the dispatcher refused (it has returned) or the handler could
    // not be registered (the manager keeps the thread): neither is waited for.
    dispatcher_.detach();
    return false;
  }
  errors_ = std::make_unique<StandardErrorLog>(log_);
  return true;
}

void WINAPI ScmProcess::Main(DWORD argc, LPWSTR* argv) {
  ScmProcess* self = connected;
  const wchar_t* name = argc > 0 ? argv[0] : L"";
  self->status_ = RegisterServiceCtrlHandlerExW(name, &ScmProcess::Control, self);
  const int length = WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
  self->name_.assign(static_cast<size_t>(length > 0 ? length - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, name, -1, self->name_.data(), length, nullptr, nullptr);
  self->dispatching_ = self->status_ != nullptr;
  if (self->dispatching_) self->Report(SERVICE_START_PENDING, StartWaitMs);
  SetEvent(self->started_.Get());
  // Returns once the program has said its last word.
  if (self->dispatching_) WaitForSingleObject(self->finished_.Get(), INFINITE);
}

DWORD WINAPI ScmProcess::Control(DWORD control, DWORD, void*, void* context) {
  auto* self = static_cast<ScmProcess*>(context);
  switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
    case SERVICE_CONTROL_PRESHUTDOWN:
      self->Stopping();
      self->onStop_();
      return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
      return NO_ERROR;
    default:
      return ERROR_CALL_NOT_IMPLEMENTED;
  }
}

void ScmProcess::Report(DWORD state, DWORD waitHintMs, DWORD exitCode, DWORD ownCode) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_.dwCurrentState == SERVICE_STOPPED) return;  // nothing after the last word
  // Asked to stop while starting: still stopping when the start goes on.
  if (state_.dwCurrentState == SERVICE_STOP_PENDING && state == SERVICE_RUNNING) return;
  const bool pending = state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING;
  state_.dwCheckPoint = pending && state == state_.dwCurrentState ? state_.dwCheckPoint + 1 : (pending ? 1 : 0);
  state_.dwCurrentState = state;
  state_.dwControlsAccepted =
      state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN | SERVICE_ACCEPT_PRESHUTDOWN : 0;
  state_.dwWaitHint = waitHintMs;
  state_.dwWin32ExitCode = exitCode;
  state_.dwServiceSpecificExitCode = ownCode;
  SetServiceStatus(status_, &state_);
}

void ScmProcess::Running() {
  Report(SERVICE_RUNNING, 0);
  if (!std::exchange(toldRunning_, true)) log_.Write(EventKind::Information, name_ + " running");
}

void ScmProcess::Stopped(int exitCode, bool restartWanted) {
  errors_->Finish();
  if (exitCode == 0) {
    log_.Write(EventKind::Information, name_ + " stopped");
  } else {
    const std::string last = errors_->LastLine();
    log_.Write(EventKind::Error, name_ + " ended with exit code " + std::to_string(exitCode) +
                                     (restartWanted ? " (restarted by the service's recovery)" : "") +
                                     (last.empty() ? "" : ": " + last));
  }
  // A restart comes only after a crash: the process ends here without a
  // word, as a crashed one does (the manager's thread still waits in it).
  if (restartWanted) std::exit(exitCode);
  Report(SERVICE_STOPPED, 0, exitCode == 0 ? NO_ERROR : ERROR_SERVICE_SPECIFIC_ERROR,
         static_cast<DWORD>(exitCode));
  SetEvent(finished_.Get());
  dispatcher_.join();
}

ScmProcess::~ScmProcess() { connected = nullptr; }

}  // namespace

std::unique_ptr<ServiceProcess> ConnectServiceProcess(std::function<void()> onStop) {
  if (!StartedByServiceManager()) return nullptr;
  auto process = std::make_unique<ScmProcess>(std::move(onStop));
  connected = process.get();
  if (!process->Connect()) return nullptr;
  return process;
}

}  // namespace cfg
