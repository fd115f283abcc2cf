#include <gtest/gtest.h>

#include <chrono>

#include "win32/Win32SystemTimer.h"

namespace cfg {
namespace {

TEST(Win32SystemTimer, SleepWaitsAtLeastTheGivenTime) {
  Win32SystemTimer timer;
  timer.RaiseResolution();
  const auto start = std::chrono::steady_clock::now();
  timer.Sleep(50);
  const auto slept = std::chrono::steady_clock::now() - start;
  // A tick of slack for the clock's granularity.
  EXPECT_GE(slept, std::chrono::milliseconds(45));
}

}  // namespace
}  // namespace cfg
