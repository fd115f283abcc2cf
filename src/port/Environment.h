#pragma once

#include <optional>
#include <string>

namespace cfg {

// An environment variable's value in UTF-8 (on Windows from the UTF-16
// environment: the C runtime's narrow one is in the ANSI code page); none
// when it is not set.
std::optional<std::string> EnvironmentValue(const std::string& name);

}  // namespace cfg
