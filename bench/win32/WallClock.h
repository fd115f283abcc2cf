#pragma once

#include <windows.h>

#include <cstdint>

namespace cfg::bench {

// Nanoseconds since 1970 on the host's real-time clock: under Wine the same
// clock as bash's $EPOCHREALTIME, so stamps from both sides can be compared.
inline std::int64_t WallClockNs() {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  const std::int64_t ticks =
      (static_cast<std::int64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return (ticks - 116444736000000000LL) * 100;  // 100 ns ticks since 1601
}

}  // namespace cfg::bench
