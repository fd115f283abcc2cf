// The POSIX serial port behind the core's interfaces, on a pty of its own:
// it opens raw, bytes pass both ways unchanged, a second opener is kept
// out, waits end at their deadline, and a hang-up shows as gone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "protocol/LinkSettings.h"
#include "port/posix/SerialPorts.h"

namespace cfg::cli {
namespace {

class PosixPort : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    path_ = ttyname(slave_);  // our slave stays open, as a device's driver keeps it
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    close(slave_);
  }

  // The device's side: what the port wrote, within a short wait.
  std::string DeviceReads(std::size_t count) {
    std::string got;
    while (got.size() < count) {
      pollfd in{master_, POLLIN, 0};
      if (poll(&in, 1, 1000) <= 0) break;
      char buffer[256];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  void DeviceSends(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  int master_ = -1, slave_ = -1;
  std::string path_;
  PosixSerialPorts ports_;
};

TEST_F(PosixPort, PassesEveryByteUnchangedBothWays) {
  std::string error;
  auto port = ports_.OpenChannel(path_, ModuleLinkSettings, error);
  ASSERT_NE(port, nullptr) << error;
  // Bytes a cooked tty would change: CR, LF, XON/XOFF, Ctrl+C, DEL, 0xFF, zero.
  const std::string bytes("B\r\n\x11\x13\x03\x7f\xff\x00", 9);
  EXPECT_EQ(port->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), 9), 9);
  EXPECT_EQ(DeviceReads(9), bytes);

  DeviceSends(bytes);
  for (int i = 0; i < 100 && port->AvailableInput() < 9; ++i) usleep(1000);
  ASSERT_EQ(port->AvailableInput(), 9);
  std::uint8_t got[9];
  EXPECT_EQ(port->Read(got, 9), 9);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 9), bytes);
  EXPECT_EQ(port->AvailableInput(), 0);
}

TEST_F(PosixPort, SecondOpenerIsKeptOutUntilTheFirstCloses) {
  std::string error;
  auto first = ports_.OpenChannel(path_, ModuleLinkSettings, error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_EQ(ports_.OpenChannel(path_, ModuleLinkSettings, error), nullptr);
  EXPECT_EQ(error, path_ + ": busy: another program holds it");
  first.reset();
  EXPECT_NE(ports_.OpenChannel(path_, ModuleLinkSettings, error), nullptr) << error;
}

TEST_F(PosixPort, WaitsEndWithInputAtTheDeadlineOrWhenTheDeviceHangsUp) {
  std::string error;
  auto port = ports_.OpenChannel(path_, ModuleLinkSettings, error);
  ASSERT_NE(port, nullptr) << error;

  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(port->WaitForInput(60), InputWait::Quiet);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(60));

  DeviceSends("Y");
  EXPECT_EQ(port->WaitForInput(1000), InputWait::Input);
  std::uint8_t letter = 0;
  EXPECT_EQ(port->Read(&letter, 1), 1);
  EXPECT_EQ(letter, 'Y');

  close(master_);
  master_ = -1;
  EXPECT_EQ(port->WaitForInput(1000), InputWait::Gone);
  EXPECT_EQ(port->AvailableInput(), 0);
  EXPECT_EQ(port->Write(&letter, 1), 0);
}

}  // namespace
}  // namespace cfg::cli
