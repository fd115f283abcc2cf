#include "port/win32/EventLog.h"

#include <windows.h>

#include "port/win32/SystemErrors.h"
#include "sensorctl-messages.h"  // made by windmc from res/sensorctl-messages.mc

namespace cfg {

namespace {
constexpr const char* SourceKey = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\sensorctl";

WORD TypeOf(EventKind kind) {
  switch (kind) {
    case EventKind::Warning:
      return EVENTLOG_WARNING_TYPE;
    case EventKind::Error:
      return EVENTLOG_ERROR_TYPE;
    case EventKind::Information:
      break;
  }
  return EVENTLOG_INFORMATION_TYPE;
}
}  // namespace

EventLog EventLog::Open() {
  EventLog log;
  log.source_.Reset(RegisterEventSourceA(nullptr, EventLogSourceName));
  return log;
}

void EventLog::Write(EventKind kind, const std::string& utf8Text) const {
  if (!source_) return;
  const std::wstring text = WideFromUtf8(utf8Text);
  const wchar_t* strings[] = {text.c_str()};
  ReportEventW(source_.Get(), TypeOf(kind), 0, SENSORCTL_NOTICE, nullptr, 1, 0, strings, nullptr);
}

bool RegisterEventLogSource(const std::string& programPath, std::string& error) {
  HKEY opened = nullptr;
  LONG status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, SourceKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_SET_VALUE, nullptr, &opened, nullptr);
  const UniqueRegistryKey key(status == ERROR_SUCCESS ? opened : nullptr);
  const DWORD types = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
  const std::wstring widePath = WideFromUtf8(programPath);
  if (status == ERROR_SUCCESS)
    status = RegSetValueExW(key.Get(), L"EventMessageFile", 0, REG_EXPAND_SZ,
                            reinterpret_cast<const BYTE*>(widePath.c_str()),
                            static_cast<DWORD>((widePath.size() + 1) * sizeof(wchar_t)));
  if (status == ERROR_SUCCESS)
    status = RegSetValueExA(key.Get(), "TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&types),
                            sizeof types);
  if (status == ERROR_SUCCESS) return true;
  error = std::string("the Event Log source ") + EventLogSourceName + ": " +
          SystemErrorText(static_cast<DWORD>(status));
  return false;
}

}  // namespace cfg
