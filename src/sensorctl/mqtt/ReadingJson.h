#pragma once

#include <string>

#include "sensorctl/Reading.h"

namespace cfg::cli {

// {"time":"...","temperature":21.5 or null,"raw":"..."}: what the readings'
// topic carries. Text that is not valid UTF-8 gets U+FFFD in its place.
std::string ReadingJson(const Reading& reading);

}  // namespace cfg::cli
