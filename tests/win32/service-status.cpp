// service-status: what the service control manager holds of a service,
// for the Wine tests (Wine's own `sc query` prints nothing).
//   service-status NAME                  state=RUNNING exit=0 specific=0 accepts=stop,shutdown,preshutdown
//   service-status NAME --wait STATE S   the same, once the state is STATE (exit 1: not within S seconds)
//   service-status NAME --config         start=auto restarts=5000,5000,5000 reset=86400
// Exit 2: no such service (or no manager).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// These words are also what --wait is compared with, by exact, case-sensitive match: "running"
// would never match and would use up the whole wait.
const char* StateName(DWORD state) {
  switch (state) {
    case SERVICE_STOPPED: return "STOPPED";
    case SERVICE_START_PENDING: return "START_PENDING";
    case SERVICE_STOP_PENDING: return "STOP_PENDING";
    case SERVICE_RUNNING: return "RUNNING";
    case SERVICE_CONTINUE_PENDING: return "CONTINUE_PENDING";
    case SERVICE_PAUSE_PENDING: return "PAUSE_PENDING";
    case SERVICE_PAUSED: return "PAUSED";
  }
  return "UNKNOWN";
}

// Flags missing from the table add nothing, so a service that accepts only pause and continue
// yields "none". Stop and shutdown together (0x1 | 0x4) give "stop,shutdown".
std::string Accepted(DWORD accepted) {
  std::string names;
  const std::pair<DWORD, const char*> all[] = {{SERVICE_ACCEPT_STOP, "stop"},
                                               {SERVICE_ACCEPT_SHUTDOWN, "shutdown"},
                                               {SERVICE_ACCEPT_PRESHUTDOWN, "preshutdown"}};
  for (const auto& [flag, name] : all)
    if (accepted & flag) names += (names.empty() ? "" : ",") + std::string(name);
  return names.empty() ? "none" : names;
}

// With a null wanted state the first answer is printed at once and seconds has no effect. When the
// time runs out the last status is still printed, so the line shows where the service got stuck.
int PrintStatus(SC_HANDLE service, const char* wanted, int seconds) {
  SERVICE_STATUS status{};
  const DWORD until = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  for (;;) {
    if (!QueryServiceStatus(service, &status)) return 2;
    if (wanted == nullptr || std::strcmp(StateName(status.dwCurrentState), wanted) == 0) break;
    // The signed difference survives the wrap of the tick count: with until at 0x10 and the clock
    // at 0xFFFFFFF0 it is -32, so the wait goes on. This holds for spans under 2^31 ms, about 24
    // days.
    if (static_cast<LONG>(GetTickCount() - until) >= 0) break;
    Sleep(50);
  }
  std::printf("state=%s exit=%lu specific=%lu accepts=%s\n", StateName(status.dwCurrentState),
              status.dwWin32ExitCode, status.dwServiceSpecificExitCode, Accepted(status.dwControlsAccepted).c_str());
  // Judged by the status just printed, not a new query, so the exit code and the line agree.
  return wanted == nullptr || std::strcmp(StateName(status.dwCurrentState), wanted) == 0 ? 0 : 1;
}

int PrintConfig(SC_HANDLE service) {
  DWORD needed = 0;
  // Called without a buffer only to learn the size: the strings the structure points to lie behind
  // it in the same buffer.
  QueryServiceConfigA(service, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed + 16);
  auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
  if (!QueryServiceConfigA(service, config, static_cast<DWORD>(buffer.size()), &needed)) return 2;
  std::printf("start=%s", config->dwStartType == SERVICE_AUTO_START ? "auto" : "other");
  needed = 0;
  QueryServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS, nullptr, 0, &needed);
  std::vector<BYTE> actionsBuffer(needed + 16);
  auto* actions = reinterpret_cast<SERVICE_FAILURE_ACTIONSW*>(actionsBuffer.data());
  std::string restarts;
  // When this query fails, the line ends after the start type and the exit code stays 0.
  if (QueryServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS, actionsBuffer.data(),
                           static_cast<DWORD>(actionsBuffer.size()), &needed)) {
    // Actions of other types are skipped, so a delay's place in the list need not be its action's
    // index. Delays are in milliseconds, the reset period in seconds.
    for (DWORD i = 0; i < actions->cActions; ++i)
      if (actions->lpsaActions[i].Type == SC_ACTION_RESTART)
        restarts += (restarts.empty() ? "" : ",") + std::to_string(actions->lpsaActions[i].Delay);
    std::printf(" restarts=%s reset=%lu", restarts.empty() ? "none" : restarts.c_str(), actions->dwResetPeriod);
  }
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
  SC_HANDLE service = manager ? OpenServiceA(manager, argv[1], SERVICE_QUERY_STATUS | SERVICE_QUERY_CONFIG) : nullptr;
  int code = 2;
  if (service == nullptr) {
    std::printf("no such service\n");
  } else if (argc >= 5 && std::strcmp(argv[2], "--wait") == 0) {
    code = PrintStatus(service, argv[3], std::atoi(argv[4]));
  } else if (argc >= 3 && std::strcmp(argv[2], "--config") == 0) {
    code = PrintConfig(service);
  } else {
    code = PrintStatus(service, nullptr, 0);
  }
  if (service) CloseServiceHandle(service);
  if (manager) CloseServiceHandle(manager);
  return code;
}
