// sensorctl's COM port on Windows (Win32OverlappedPort under
// Win32WaitableChannel) on pty-backed COM ports that tools/pty-com-ports.py
// provides: opening, waits that end with input, silence or a vanished
// device, and reads and writes around them.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <memory>
#include <numeric>
#include <string>

#include "protocol/LinkSettings.h"
#include "PtyComPorts.h"
#include "port/win32/OverlappedPort.h"
#include "port/win32/WaitableChannel.h"

namespace cfg {
namespace {

using test::Bytes;
using test::AllByteValues;
using test::PtyComPorts;
using Clock = std::chrono::steady_clock;

// Far longer than anything here takes on a loaded machine, far shorter than
// the waits it bounds: a wait that ends before it did not end by its time-out.
constexpr long long PromptMs = 2000;
constexpr int LongWaitMs = 10000;

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class Win32WaitableChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = device_.Create();
    ASSERT_FALSE(port_.empty());
    DWORD error = ERROR_SUCCESS;
    auto port = Win32OverlappedPort::Open(port_, ModuleLinkSettings, error);
    ASSERT_NE(port, nullptr) << "error " << error;
    channel_ = std::make_unique<Win32WaitableChannel>(std::move(port));
  }

  // Reads everything until `count` bytes came, waiting between reads.
  Bytes ReadUntil(std::size_t count) {
    Bytes got;
    while (got.size() < count) {
      if (channel_->WaitForInput(LongWaitMs) != InputWait::Input) break;
      Bytes chunk(static_cast<std::size_t>(channel_->AvailableInput()));
      chunk.resize(static_cast<std::size_t>(
          channel_->Read(chunk.data(), static_cast<std::int32_t>(chunk.size()))));
      got.insert(got.end(), chunk.begin(), chunk.end());
    }
    return got;
  }

  PtyComPorts device_;
  std::string port_;
  std::unique_ptr<Win32WaitableChannel> channel_;
};

TEST_F(Win32WaitableChannelTest, OpenPutsTheLineAt115200With8N2AndBoundsWritesAndFirstByteWaits) {
  const auto line = device_.Line(port_);
  EXPECT_EQ(line.at("baud"), "115200");
  EXPECT_EQ(line.at("data"), "8");
  EXPECT_EQ(line.at("parity"), "none");
  EXPECT_EQ(line.at("stop"), "2");
  EXPECT_EQ(line.at("rtscts"), "0");
  EXPECT_EQ(line.at("ixon"), "0");

  // A read returns what is waiting at once, or waits for the first byte;
  // a write of n bytes gives up after 100 * n + 10 ms, as the window's.
  COMMTIMEOUTS timeouts{};
  ASSERT_TRUE(GetCommTimeouts(channel_->Handle(), &timeouts));
  EXPECT_EQ(timeouts.ReadIntervalTimeout, MAXDWORD);
  EXPECT_EQ(timeouts.ReadTotalTimeoutMultiplier, MAXDWORD);
  EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, MAXDWORD - 1);
  EXPECT_EQ(timeouts.WriteTotalTimeoutMultiplier, 100u);
  EXPECT_EQ(timeouts.WriteTotalTimeoutConstant, 10u);
}

TEST_F(Win32WaitableChannelTest, FailedOpensSayWhichKindOfFailureAndLeaveNothingOpen) {
  LinkSettings nineDataBits = ModuleLinkSettings;
  nineDataBits.dataBits = 9;
  const struct {
    const char* why;
    std::string name;
    LinkSettings settings;
    DWORD error;
  } cases[] = {
      {"empty name", "", ModuleLinkSettings, ERROR_FILE_NOT_FOUND},
      // Above the discovery's COM1..COM20, below the ports the helper makes.
      {"no such port", "COM39", ModuleLinkSettings, ERROR_FILE_NOT_FOUND},
      {"not a serial device", "NUL", ModuleLinkSettings, ERROR_SUCCESS},
      {"settings the driver refuses", port_, nineDataBits, ERROR_SUCCESS},
  };
  channel_.reset();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    DWORD error = 12345;
    EXPECT_EQ(Win32OverlappedPort::Open(c.name, c.settings, error), nullptr);
    EXPECT_EQ(error, c.error);
  }
  // Wine's server holds the tty open for as long as any handle to the port exists.
  EXPECT_EQ(device_.Holders(port_), 0);
}

TEST_F(Win32WaitableChannelTest, AQuietWaitReturnsQuietWhenItsTimeIsUpAndNotBefore) {
  // In a row on one port: the first wait also finds out how this driver can wait.
  for (const int ms : {0, 1, 30, 200, 20}) {
    SCOPED_TRACE(ms);
    const auto start = Clock::now();
    EXPECT_EQ(channel_->WaitForInput(ms), InputWait::Quiet);
    const long long took = MillisecondsSince(start);
    EXPECT_GE(took, ms);
    EXPECT_LT(took, ms + PromptMs);
  }
}

TEST_F(Win32WaitableChannelTest, BytesAlreadyWaitingReturnAtOnceAndReadOldestFirst) {
  const Bytes sent = AllByteValues();
  ASSERT_TRUE(device_.Send(port_, sent));
  ASSERT_EQ(channel_->WaitForInput(LongWaitMs), InputWait::Input);
  // Until all of them are in (the pty may hand them over in pieces).
  for (int i = 0; i < 200 && channel_->AvailableInput() < 256; ++i) Sleep(10);
  ASSERT_EQ(channel_->AvailableInput(), 256);

  // Waiting bytes (and a byte a wait may have taken) answer every wait at once.
  for (int wait = 0; wait < 3; ++wait) {
    const auto start = Clock::now();
    EXPECT_EQ(channel_->WaitForInput(LongWaitMs), InputWait::Input);
    EXPECT_LT(MillisecondsSince(start), PromptMs);
  }
  Bytes head(3);
  EXPECT_EQ(channel_->Read(head.data(), 3), 3);
  EXPECT_EQ(head, Bytes(sent.begin(), sent.begin() + 3));
  EXPECT_EQ(channel_->AvailableInput(), 253);
  EXPECT_EQ(channel_->WaitForInput(LongWaitMs), InputWait::Input);

  // Asked for more than is waiting, a read takes what is there and does not
  // wait for the rest (one that did would end at the helper's time limit).
  Bytes rest(300);
  EXPECT_EQ(channel_->Read(rest.data(), 300), 253);
  rest.resize(253);
  EXPECT_EQ(rest, Bytes(sent.begin() + 3, sent.end()));
  EXPECT_EQ(channel_->AvailableInput(), 0);
  EXPECT_EQ(channel_->Read(rest.data(), 1), 0);
}

TEST_F(Win32WaitableChannelTest, InputArrivingDuringAWaitEndsItAtOnce) {
  // Twice on one port: after a first wake, waits still sleep and wake.
  for (const std::uint8_t letter : {'T', 'D'}) {
    SCOPED_TRACE(letter);
    constexpr int AfterMs = 300;
    ASSERT_TRUE(device_.SendLater(AfterMs, port_, {letter, '+', '2'}));
    const auto start = Clock::now();
    EXPECT_EQ(channel_->WaitForInput(LongWaitMs), InputWait::Input);
    const long long took = MillisecondsSince(start);
    // The helper's clock started a little before ours.
    EXPECT_GE(took, AfterMs - 50);
    EXPECT_LT(took, AfterMs + PromptMs);
    EXPECT_EQ(ReadUntil(3), (Bytes{letter, '+', '2'}));
  }
}

TEST_F(Win32WaitableChannelTest, AVanishedDeviceEndsTheWaitWithGoneAndRefusesWrites) {
  const struct {
    const char* when;
    int vanishAfterMs;  // 0: before the wait
  } cases[] = {{"before the wait", 0}, {"during the wait", 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    PtyComPorts device;
    const std::string name = device.Create();
    ASSERT_FALSE(name.empty());
    DWORD error = ERROR_SUCCESS;
    auto port = Win32OverlappedPort::Open(name, ModuleLinkSettings, error);
    ASSERT_NE(port, nullptr) << "error " << error;
    Win32WaitableChannel channel(std::move(port));
    EXPECT_EQ(channel.WaitForInput(20), InputWait::Quiet);
    if (c.vanishAfterMs == 0) {
      ASSERT_TRUE(device.Vanish(name));
    } else {
      ASSERT_TRUE(device.VanishLater(c.vanishAfterMs, name));
    }
    const auto start = Clock::now();
    EXPECT_EQ(channel.WaitForInput(LongWaitMs), InputWait::Gone);
    EXPECT_LT(MillisecondsSince(start), c.vanishAfterMs + PromptMs);
    // And so it stays, at once; nothing to read, and writes fail.
    EXPECT_EQ(channel.WaitForInput(LongWaitMs), InputWait::Gone);
    EXPECT_EQ(channel.AvailableInput(), 0);
    const std::uint8_t byte = 'A';
    EXPECT_EQ(channel.Write(&byte, 1), 0);
  }
}

TEST_F(Win32WaitableChannelTest, WritesReachTheDeviceByteExactAndInOrderBetweenWaits) {
  const Bytes letter{'A'};
  const Bytes all = AllByteValues();
  EXPECT_EQ(channel_->Write(letter.data(), 1), 1);
  EXPECT_EQ(channel_->WaitForInput(20), InputWait::Quiet);
  EXPECT_EQ(channel_->Write(all.data(), 256), 256);
  Bytes expected = letter;
  expected.insert(expected.end(), all.begin(), all.end());
  EXPECT_EQ(device_.Take(port_, expected.size()), expected);
}

TEST_F(Win32WaitableChannelTest, DestroyingTheChannelAfterWaitsClosesThePort) {
  EXPECT_EQ(channel_->WaitForInput(20), InputWait::Quiet);
  ASSERT_TRUE(device_.Send(port_, {'T'}));
  EXPECT_EQ(channel_->WaitForInput(LongWaitMs), InputWait::Input);
  EXPECT_GT(device_.Holders(port_), 0);
  channel_.reset();
  EXPECT_EQ(device_.Holders(port_), 0);
}

// Wine's WaitCommEvent on a pty ends at once, cancelled, because it reads
// the modem lines (TIOCMGET), which a pty does not have. The channel must
// notice it on the first wait and sleep in a one-byte read from then on;
// were it to trust the wait, every wait would spin until its time-out.
TEST_F(Win32WaitableChannelTest, AnEventWaitThatCannotSleepGivesWayToAFirstByteRead) {
  EXPECT_EQ(channel_->Method(), Win32WaitableChannel::WaitMethod::PortEvents);
  EXPECT_EQ(channel_->WaitForInput(50), InputWait::Quiet);
  EXPECT_EQ(channel_->Method(), Win32WaitableChannel::WaitMethod::FirstByte);
}

}  // namespace
}  // namespace cfg
