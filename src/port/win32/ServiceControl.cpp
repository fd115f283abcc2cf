#include "port/ServiceControl.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <thread>

#include "port/win32/EventLog.h"
#include "port/win32/ServiceErrors.h"
#include "port/win32/ServiceHandles.h"
#include "port/win32/SystemErrors.h"

namespace cfg {

namespace {

ServiceError LastProblem(const std::string& what) { return ServiceErrorOf(GetLastError(), what); }

// The settings CreateService has no place for. False with the error left
// in GetLastError().
bool ConfigureRecovery(SC_HANDLE service, const ServiceDefinition& definition) {
  std::wstring description = WideFromUtf8(definition.description);
  SERVICE_DESCRIPTIONW text{description.data()};
  const DWORD delayMs = static_cast<DWORD>(definition.restartDelay.count() * 1000);
  SC_ACTION restarts[3] = {{SC_ACTION_RESTART, delayMs}, {SC_ACTION_RESTART, delayMs}, {SC_ACTION_RESTART, delayMs}};
  // The count of failures starts again after a day without one.
  SERVICE_FAILURE_ACTIONSW actions{24 * 60 * 60, nullptr, nullptr, 3, restarts};
  // Only a crash (the process ended without reporting "stopped") is a
  // failure to recover from; a stop with an exit code of its own is final.
  SERVICE_FAILURE_ACTIONS_FLAG onlyCrashes{FALSE};
  // A stop at shutdown has time to say "offline" at the broker.
  SERVICE_PRESHUTDOWN_INFO preshutdown{10000};
  // A manager that does not know the last two (Wine's) keeps its own
  // defaults: recovery after crashes only, and its own time at shutdown.
  const auto optional = [service](DWORD level, void* info) {
    return ChangeServiceConfig2W(service, level, info) || GetLastError() == ERROR_INVALID_LEVEL;
  };
  return ChangeServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, &text) &&
         ChangeServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS, &actions) &&
         optional(SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, &onlyCrashes) &&
         optional(SERVICE_CONFIG_PRESHUTDOWN_INFO, &preshutdown);
}

DWORD CurrentState(SC_HANDLE service) {
  SERVICE_STATUS status{};
  return QueryServiceStatus(service, &status) ? status.dwCurrentState : SERVICE_STOPPED;
}

// Asks it to stop and waits until it has, or the time is up. A service
// still starting takes no stop yet: it is asked again until it does. True
// once it is stopped.
bool StopAndWait(SC_HANDLE service, std::chrono::seconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  bool asked = false;
  for (;;) {
    const DWORD state = CurrentState(service);
    if (state == SERVICE_STOPPED) return true;
    if (!asked && state != SERVICE_STOP_PENDING) {
      SERVICE_STATUS status{};
      asked = ControlService(service, SERVICE_CONTROL_STOP, &status) || GetLastError() == ERROR_SERVICE_NOT_ACTIVE;
    }
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

class Win32ServiceControl : public ServiceControl {
 public:
  explicit Win32ServiceControl(UniqueServiceHandle manager) : manager_(std::move(manager)) {}

  bool Exists(const std::string& name) override {
    const UniqueServiceHandle service(OpenServiceW(manager_.Get(), WideFromUtf8(name).c_str(), SERVICE_QUERY_STATUS));
    return static_cast<bool>(service) || GetLastError() != ERROR_SERVICE_DOES_NOT_EXIST;
  }

  std::vector<std::string> Named(const std::string& prefix) override;
  ServiceError Install(const ServiceDefinition& definition) override;
  ServiceError Uninstall(const std::string& name, std::chrono::seconds stopWait) override;

 private:
  UniqueServiceHandle manager_;
};

std::vector<std::string> Win32ServiceControl::Named(const std::string& prefix) {
  std::vector<std::string> names;
  DWORD needed = 0, count = 0, resume = 0;
  EnumServicesStatusExW(manager_.Get(), SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_STATE_ALL, nullptr, 0,
                        &needed, &count, &resume, nullptr);
  std::vector<BYTE> buffer(needed + 1024);  // room for one registered meanwhile
  resume = 0;
  if (!EnumServicesStatusExW(manager_.Get(), SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_STATE_ALL,
                             buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count, &resume, nullptr))
    return names;
  const auto* services = reinterpret_cast<const ENUM_SERVICE_STATUS_PROCESSW*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    const std::string name = Utf8FromWide(services[i].lpServiceName);
    const int compared = static_cast<int>(std::min(name.size(), prefix.size()));
    if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name.c_str(), compared, prefix.c_str(),
                       static_cast<int>(prefix.size())) == CSTR_EQUAL)
      names.push_back(name);
  }
  return names;
}

ServiceError Win32ServiceControl::Install(const ServiceDefinition& definition) {
  const std::string what = "service " + definition.name;
  const UniqueServiceHandle service(CreateServiceW(
      manager_.Get(), WideFromUtf8(definition.name).c_str(), WideFromUtf8(definition.displayName).c_str(),
      SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
      WideFromUtf8(definition.commandLine).c_str(), nullptr, nullptr, nullptr,
      nullptr /* LocalSystem: serial ports and the network */, nullptr));
  if (!service) return LastProblem(what);
  std::string error;
  if (!ConfigureRecovery(service.Get(), definition)) {
    const ServiceError problem = LastProblem(what + ": its recovery settings");
    DeleteService(service.Get());
    return problem;
  }
  if (!RegisterEventLogSource(ThisProgramPath(), error)) {
    DeleteService(service.Get());
    return {ServiceProblem::Failed, what + ": " + error};
  }
  return {};
}

ServiceError Win32ServiceControl::Uninstall(const std::string& name, std::chrono::seconds stopWait) {
  const std::string what = "service " + name;
  const UniqueServiceHandle service(
      OpenServiceW(manager_.Get(), WideFromUtf8(name).c_str(), SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE));
  if (!service) return LastProblem(what);
  const bool stopped = StopAndWait(service.Get(), stopWait);
  if (!DeleteService(service.Get())) return LastProblem(what);
  if (!stopped)
    return {ServiceProblem::Failed, what + ": did not stop within " + std::to_string(stopWait.count()) +
                                        " s; it is removed once it has stopped"};
  return {};
}

}  // namespace

std::unique_ptr<ServiceControl> OpenServiceControl(ServiceError& error) {
  const DWORD rights = SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE | SC_MANAGER_ENUMERATE_SERVICE;
  UniqueServiceHandle manager(OpenSCManagerW(nullptr, nullptr, rights));
  if (!manager) {
    error = LastProblem("the service control manager");
    return nullptr;
  }
  return std::make_unique<Win32ServiceControl>(std::move(manager));
}

std::string ThisProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return Utf8FromWide(path);
    }
    path.resize(path.size() * 2);
  }
}

bool MakeServiceConfigFolder(std::string& folder, std::string& error) {
  // %ProgramData%, which every account has, the services' too (shell32's
  // SHGetFolderPath would load that library into every command at start).
  wchar_t data[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(L"ProgramData", data, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    error = "the folder of machine-wide program data (%ProgramData%) is not known";
    return false;
  }
  folder = Utf8FromWide(data, length) + "\\sensorctl\\";
  // Owned by the administrators, full control for them and the system,
  // nothing inherited: the users' read access that %ProgramData% hands
  // down would show them a broker's password kept here. Made so when the
  // folder is there already too: any user may make folders in %ProgramData%,
  // and one made by a user would be that user's to read.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA("O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)",
                                                            SDDL_REVISION_1, &descriptor, nullptr)) {
    error = folder + ": " + SystemErrorText(GetLastError());
    return false;
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  std::wstring path = WideFromUtf8(folder.substr(0, folder.size() - 1));
  DWORD code = CreateDirectoryW(path.c_str(), &attributes) ? ERROR_SUCCESS : GetLastError();
  if (code == ERROR_ALREADY_EXISTS) {
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    PSID owner = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
    code = SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT,
                                 OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                     PROTECTED_DACL_SECURITY_INFORMATION,
                                 owner, nullptr, dacl, nullptr);
  }
  LocalFree(descriptor);
  if (code == ERROR_SUCCESS) return true;
  error = folder + ": " + SystemErrorText(code);
  return false;
}

}  // namespace cfg
