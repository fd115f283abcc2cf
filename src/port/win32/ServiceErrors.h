#pragma once

#include <windows.h>

#include <string>

#include "port/ServiceControl.h"

namespace cfg {

// What a failed call of the service control manager means for the user:
// the errors one can mend (administrator rights, a name taken or unknown,
// a service still being removed) in plain words, any other with the
// system's own text. what: the thing that failed ("service sensorctl-gw").
ServiceError ServiceErrorOf(DWORD code, const std::string& what);

}  // namespace cfg
