#pragma once

#include <algorithm>
#include <array>
#include <string>

namespace cfg {

// The channels and sending periods the sensor takes, as decimal texts: the
// window's lists offer exactly these, and sensorctl refuses anything else.
inline constexpr std::array<const char*, 6> ChannelItems{"1", "2", "3", "4", "5", "6"};
inline constexpr std::array<const char*, 8> PeriodItems{"1", "2", "5", "10", "15", "20", "30", "60"};

// The values are digits, so matching regardless of letter case, as the
// window's lists select, is plain equality.
template <std::size_t N>
bool IsAllowed(const std::array<const char*, N>& allowed, const std::string& text) {
  return std::find(allowed.begin(), allowed.end(), text) != allowed.end();
}

}  // namespace cfg
