#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace cfg::core {

// One result or reading as named values, in the order they are shown: what
// every command's record is, before a format writes it.
using Fields = std::vector<std::pair<std::string, nlohmann::ordered_json>>;

}  // namespace cfg::core
