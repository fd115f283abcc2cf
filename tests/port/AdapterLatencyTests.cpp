// The latency timer of the adapter behind a port, read where Linux shows it,
// here from a sysfs of the test's own making: by the device's name, through
// the links that lead to it, and nothing where there is no timer or no number.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "port/posix/AdapterLatency.h"

namespace cfg {
namespace {

namespace fs = std::filesystem;

// A fake root: a folder with dev/ and sys/ of its own, gone at the end.
class AdapterLatency : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("adapter-latency-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "dev" / "serial" / "by-id");
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Device(const std::string& name) {
    const fs::path path = root_ / "dev" / name;
    std::ofstream(path).put('\0');
    return path.string();
  }
  void Timer(const std::string& name, const std::string& text) {
    const fs::path folder = root_ / "sys" / "bus" / "usb-serial" / "devices" / name;
    fs::create_directories(folder);
    std::ofstream(folder / "latency_timer") << text;
  }
  std::string Sysfs() const { return (root_ / "sys").string(); }
  std::string ById(const std::string& device) {
    const fs::path link = root_ / "dev" / "serial" / "by-id" / "usb-FTDI_FT232R-if00-port0";
    fs::create_symlink(fs::path("..") / ".." / device, link);
    return link.string();
  }

  fs::path root_;
};

TEST_F(AdapterLatency, TheTimerOfTheDeviceBehindThePort) {
  // (what sysfs holds for ttyUSB0, the timer read)
  const struct {
    const char* text;
    std::optional<int> ms;
  } cases[] = {
      {"16\n", 16}, {"1\n", 1}, {"24", 24}, {"255\n", 255},
      {"", std::nullopt}, {"sixteen\n", std::nullopt}, {"16 ms\n", std::nullopt},
      {"-3\n", std::nullopt}, {"256\n", std::nullopt},
  };
  const std::string device = Device("ttyUSB0");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Timer("ttyUSB0", c.text);
    EXPECT_EQ(AdapterLatencyMsIn(Sysfs(), device), c.ms);
  }
}

TEST_F(AdapterLatency, ALinkLeadsToTheDevicesOwnName) {
  Timer("ttyUSB1", "16\n");
  Timer("ttyUSB2", "40\n");
  const std::string device = Device("ttyUSB2");
  EXPECT_EQ(AdapterLatencyMsIn(Sysfs(), ById("ttyUSB2")), 40);
  EXPECT_EQ(AdapterLatencyMsIn(Sysfs(), device), 40);
}

TEST_F(AdapterLatency, NoneWhereTheDriverShowsNoTimer) {
  // A CDC-ACM device, a port that is not there, and no sysfs at all.
  Timer("ttyUSB0", "16\n");
  EXPECT_EQ(AdapterLatencyMsIn(Sysfs(), Device("ttyACM0")), std::nullopt);
  EXPECT_EQ(AdapterLatencyMsIn(Sysfs(), (root_ / "dev" / "ttyUSB9").string()), std::nullopt);
  EXPECT_EQ(AdapterLatencyMsIn((root_ / "nothing").string(), Device("ttyUSB0")), std::nullopt);
}

}  // namespace
}  // namespace cfg
