/*
 * Sums the process's kernel and user times, or gives 0 if the query fails.
 */
#include <windows.h>

#include "ProcessTime.h"

double ProcessCpuSeconds() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  auto seconds = [](const FILETIME& t) {  // in 100 ns units
    // Widened first, since shifting a 32-bit value by 32 is undefined.
    return ((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}
