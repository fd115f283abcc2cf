#pragma once

#include <string>

#include "port/win32/ServiceHandles.h"

namespace cfg {

// The source that sensorctl's notices carry in the Application log.
constexpr const char* EventLogSourceName = "sensorctl";

enum class EventKind { Information, Warning, Error };

// The Windows Event Log (Application, source sensorctl): each notice one
// event, its text as written. A log that cannot be opened takes nothing.
class EventLog {
 public:
  static EventLog Open();
  void Write(EventKind kind, const std::string& utf8Text) const;

 private:
  UniqueEventSource source_;
};

// The source in the registry, so that the Event Viewer finds its message
// table in the program (the key Application\sensorctl under
// HKLM\SYSTEM\CurrentControlSet\Services\EventLog). False with error set
// when it could not be written.
bool RegisterEventLogSource(const std::string& programPath, std::string& error);

}  // namespace cfg
