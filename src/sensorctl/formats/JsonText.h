#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace cfg::formats {

// JSON as one line of UTF-8 text, with any byte that is no UTF-8 (a port's
// or a sensor's name may hold one) replaced rather than thrown on.
std::string JsonText(const nlohmann::json& value);
std::string JsonText(const nlohmann::ordered_json& value);

}  // namespace cfg::formats
