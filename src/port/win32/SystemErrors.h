#pragma once

#include <windows.h>

#include <string>

#include "port/win32/TextEncoding.h"

namespace cfg {

// The system's own text of an error code (in English where the system has
// it, as a log or a bug report wants), with the code: "Access is denied.
// (error 5)". UTF-8, as every text of sensorctl.
std::string SystemErrorText(DWORD code);

}  // namespace cfg
