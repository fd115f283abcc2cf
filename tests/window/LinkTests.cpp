// The serial link's contract, the two send operations and the pause.
#include <gtest/gtest.h>

#include "fakes/ExpectedTexts.h"
#include "fakes/SensorFixture.h"

namespace cfg::test {
namespace {

// Tests here drive system.link directly or through system.sender, and judge the result by what the
// fake device recorded.
class Link : public SensorFixture {};

TEST_F(Link, OpensWithTheFixedLineSettings) {
  FakeDevice& device = ports.Add("COM12");
  ASSERT_TRUE(system.link.Open("COM12", ModuleLinkSettings));
  EXPECT_TRUE(system.link.IsOpen());
  // The settings are read back from the device, so this covers both the constant and its passage
  // through Open; a changed ModuleLinkSettings fails here.
  const LinkSettings& s = device.lastSettings;
  EXPECT_EQ(s.baudRate, 115200);
  EXPECT_EQ(s.dataBits, 8);
  EXPECT_EQ(s.parity, 0);
  EXPECT_EQ(s.stopBits, 2);
  EXPECT_EQ(s.handshake, 0);
  EXPECT_EQ(s.inputQueueSize, 8);
  EXPECT_EQ(s.outputQueueSize, 8);
}

TEST_F(Link, FailedOpensChangeNothingAndShowNothing) {
  ports.Add("COM2", FakeDevice::Presence::RefusesSettings);
  EXPECT_FALSE(system.link.Open("", ModuleLinkSettings));
  EXPECT_FALSE(system.link.Open("COM1", ModuleLinkSettings));  // no such port
  EXPECT_FALSE(system.link.Open("COM2", ModuleLinkSettings));
  EXPECT_FALSE(system.link.IsOpen());
  EXPECT_TRUE(boxes.shown.empty());
  // Three calls but two attempts: the empty name is turned down before the ports are asked.
  EXPECT_EQ(ports.openAttempts, (std::vector<std::string>{"COM1", "COM2"}));  // "" never tried

  system.sender.SendCommand("A");
  // The box comes from the send, which finds no open port; Open reports failure only through its
  // return value.
  ASSERT_EQ(boxes.shown.size(), 1u);
}

TEST_F(Link, NewPortIsOpenedBeforeTheOldOneCloses) {
  FakeDevice& first = ConnectTo("COM1");
  FakeDevice& second = ports.Add("COM2");
  ASSERT_TRUE(system.link.Open("COM2", ModuleLinkSettings));
  EXPECT_FALSE(first.held);
  EXPECT_TRUE(second.held);
  EXPECT_EQ(ports.HeldPorts(), 1);
  // Sending after the switch shows which device the link really writes to, beyond what the held
  // flags say.
  system.sender.SendCommand("A");
  EXPECT_TRUE(first.writes.empty());
  EXPECT_EQ(second.writes, (std::vector<Bytes>{{'A'}}));
}

// Covers three ways to fail: a port that refuses the settings, one that does not exist, and the
// one already held. After each the link must still own COM1, which the byte 7 at the end proves.
TEST_F(Link, FailedOpenKeepsTheCurrentPort) {
  FakeDevice& current = ConnectTo("COM1");
  ports.Add("COM3", FakeDevice::Presence::RefusesSettings);
  EXPECT_FALSE(system.link.Open("COM3", ModuleLinkSettings));
  EXPECT_FALSE(system.link.Open("COM9", ModuleLinkSettings));
  // The port already held is held exclusively, so opening it again fails too.
  EXPECT_FALSE(system.link.Open("COM1", ModuleLinkSettings));
  EXPECT_TRUE(current.held);
  system.sender.SendByte(7);
  EXPECT_EQ(current.writes, (std::vector<Bytes>{{7}}));
}

TEST_F(Link, PortHeldByAnotherProgramDoesNotOpen) {
  ports.Add("COM4").held = true;
  EXPECT_FALSE(system.link.Open("COM4", ModuleLinkSettings));
  EXPECT_FALSE(system.link.IsOpen());
}

// Callers may use a closed link without checking first: counts come back as 0, not as a negative
// error value, and no box is needed to tell them.
TEST_F(Link, ClosedLinkOperationsReturnZero) {
  system.link.Close();  // nothing open: nothing happens
  std::uint8_t buffer[4] = {};
  const std::uint8_t byte = 'A';
  EXPECT_FALSE(system.link.IsOpen());
  EXPECT_EQ(system.link.AvailableInput(), 0);
  EXPECT_EQ(system.link.Read(buffer, 1), 0);
  EXPECT_EQ(system.link.Write(&byte, 1), 0);
}

TEST_F(Link, ReadOfZeroBytesReturnsZero) {
  FakeDevice& device = ConnectTo("COM1");
  device.Arrive("Y");
  std::uint8_t buffer[1] = {};
  EXPECT_EQ(system.link.Read(buffer, 0), 0);
  // The waiting byte must survive a read of length zero.
  EXPECT_EQ(device.Waiting(), 1);
}

// The box is not limited to the first failure: a command of several sends without a port shows one
// for each of them.
TEST_F(Link, PortErrorBoxOncePerSendWithNoPort) {
  system.sender.SendCommand("B");
  system.sender.SendByte(6);
  system.sender.SendByte(60);
  ASSERT_EQ(boxes.shown.size(), 3u);
  for (const auto& box : boxes.shown) {
    EXPECT_EQ(box.title, test::PortErrorTitle);
    EXPECT_EQ(box.text, test::PortErrorText);
    EXPECT_EQ(box.flags, 0x10u);  // MB_ICONERROR (MB_ICONHAND) of winuser.h, alone
  }
}

TEST_F(Link, SendByteSendsTheLowEightBits) {
  FakeDevice& device = ConnectTo("COM1");
  // 261 is 256 + 5 and goes out as 5, 256 goes out as 0, and -1 as 255; out-of-range values wrap
  // and are not rejected.
  for (int value : {5, 261, 255, 256, -1}) system.sender.SendByte(value);
  EXPECT_EQ(device.writes, (std::vector<Bytes>{{5}, {5}, {255}, {0}, {255}}));
}

TEST_F(Link, CommandIsOneWriteWithNoTerminator) {
  FakeDevice& device = ConnectTo("COM1");
  system.sender.SendCommand("A");
  EXPECT_EQ(device.writes, (std::vector<Bytes>{{'A'}}));
}

// IsOpen tells whether a port is held, not whether the device still responds. The port error box
// belongs to the closed state alone, so failing writes here stay silent and a poll finds nothing
// to read.
TEST_F(Link, VanishedDeviceStaysOpenAndFailsSilently) {
  FakeDevice& device = ConnectTo("COM1");
  device.vanished = true;
  system.sender.SendCommand("A");
  system.sender.SendByte(1);
  EXPECT_TRUE(system.link.IsOpen());
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(device.writes.empty());
  EXPECT_EQ(system.link.AvailableInput(), 0);
  system.reader.PollResponses();
  EXPECT_EQ(last(), "");
}

TEST_F(Link, PauseRaisesTimerResolutionOnFirstUseOnly) {
  system.pause(50);
  system.pause(1);
  system.pause(10);
  EXPECT_EQ(timer.raiseCount, 1);
  EXPECT_EQ(timer.sleeps, (std::vector<int>{50, 1, 10}));
  // The fake sleep moves the clock on by its length, 50 + 1 + 10; tests with delayed answers
  // depend on that.
  EXPECT_EQ(clock.now, 61);
}

}  // namespace
}  // namespace cfg::test
