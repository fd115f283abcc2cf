/*
 * Sums getrusage's user and system times, each whole seconds plus microseconds.
 */
#include <sys/resource.h>

#include "ProcessTime.h"

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}
