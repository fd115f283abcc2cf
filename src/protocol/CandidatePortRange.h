#pragma once

#include <string>

namespace cfg {

// The COM ports where the module is looked for, tried in ascending order.
inline constexpr int FirstCandidatePort = 1;
inline constexpr int LastCandidatePort = 20;

std::string CandidatePortName(int number);  // "COM" and the number in plain decimal

}  // namespace cfg
