#pragma once

#include <cstdio>

// A broken rule ends the run at once: libFuzzer reports the trap as a crash
// and keeps the input that caused it.
#define FUZZ_CHECK(condition, what)                                                   \
  do {                                                                                \
    if (!(condition)) {                                                               \
      std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", __FILE__, __LINE__, \
                   what);                                                             \
      __builtin_trap();                                                               \
    }                                                                                 \
  } while (false)
