// Finding the module among COM1..COM20 and reopening the chosen port.
#include <gtest/gtest.h>

#include <algorithm>

#include "fakes/ExpectedTexts.h"
#include "fakes/SensorFixture.h"

namespace cfg::test {
namespace {

// A name the fake ports were never given does not exist, one added plainly exists but stays
// silent, and one added through Module answers "&" to "A". Ports must be set up before Scan, which
// runs the whole search synchronously.
class Discovery : public SensorFixture {
 protected:
  FakeDevice& Module(const std::string& name, std::int64_t answerDelay = 0) {
    // Tests keep these references while adding further ports, so the fake must not move its
    // devices when it grows.
    FakeDevice& device = ports.Add(name);
    device.AnswerTo("A", "&", answerDelay);
    return device;
  }
  void Scan() { system.discovery.ScanPorts(); }
  const FakeDisplay::List& portList() { return display.ListOf(PortCombo); }
};

TEST_F(Discovery, FindsModuleOnCom5PastSilentAndMissingPorts) {
  FakeDevice& com1 = ports.Add("COM1");
  FakeDevice& com3 = ports.Add("COM3");
  FakeDevice& com5 = Module("COM5");
  // A second module behind the first shows that the scan stops at the first match: COM6 is neither
  // tried nor listed.
  Module("COM6");
  Scan();

  EXPECT_EQ(portList().items, (std::vector<std::string>{"COM1", "COM3", "COM5"}));
  EXPECT_EQ(display.GetText(PortCombo), "COM5");
  EXPECT_EQ(display.GetText(PortStatusText), test::LinkEstablished);
  EXPECT_EQ(display.TextColor(PortStatusText), PortLinkedColor);
  EXPECT_TRUE(system.link.IsOpen());
  EXPECT_TRUE(com5.held);
  EXPECT_EQ(com5.opens, 2);  // the try, then the reopen
  EXPECT_EQ(ports.HeldPorts(), 1);
  // COM2 and COM4 are tried but do not open, so they appear here and not in the list.
  EXPECT_EQ(ports.openAttempts,
            (std::vector<std::string>{"COM1", "COM2", "COM3", "COM4", "COM5", "COM5"}));
  for (FakeDevice* silent : {&com1, &com3}) EXPECT_EQ(silent->writes, (std::vector<Bytes>{{'A'}}));
  // Two opens but one write: the reopen sends no second "A".
  EXPECT_EQ(com5.writes, (std::vector<Bytes>{{'A'}}));
  // One pause of 1 ms for each port that opened (COM1, COM3, COM5); missing ports cost no waiting.
  EXPECT_EQ(timer.sleeps, (std::vector<int>{1, 1, 1}));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(display.GetText(linkStatusText), "");
}

TEST_F(Discovery, NoPortAtAll) {
  Scan();
  EXPECT_TRUE(portList().items.empty());
  EXPECT_EQ(portList().selected, -1);
  EXPECT_EQ(display.GetText(PortStatusText), test::ModuleNotFound);
  EXPECT_EQ(display.TextColor(PortStatusText), ErrorColor);
  EXPECT_FALSE(system.link.IsOpen());
  // Exactly twenty tries: with an empty list there is nothing to reopen, so no 21st follows.
  EXPECT_EQ(ports.openAttempts.size(), 20u);
  EXPECT_EQ(ports.openAttempts.back(), "COM20");

  controller().HandleControlEvent(ReadButton);
  // A count of one also proves that the failed scan itself raised no box.
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, test::PortErrorText);
}

TEST_F(Discovery, SilentPortsAreAllListedAndTheLastIsKeptOpen) {
  for (const char* name : {"COM2", "COM7", "COM20"}) ports.Add(name);
  Scan();
  EXPECT_EQ(portList().items, (std::vector<std::string>{"COM2", "COM7", "COM20"}));
  EXPECT_EQ(display.GetText(PortCombo), "COM20");
  EXPECT_EQ(display.GetText(PortStatusText), test::ModuleNotFound);
  EXPECT_TRUE(ports.Device("COM20").held);
  EXPECT_EQ(ports.HeldPorts(), 1);
}

TEST_F(Discovery, PortsThatRefuseTheSettingsOrAreHeldAreSkipped) {
  ports.Add("COM1", FakeDevice::Presence::RefusesSettings);
  ports.Add("COM2").held = true;  // another program has it
  Module("COM3");
  Scan();
  EXPECT_EQ(portList().items, (std::vector<std::string>{"COM3"}));
  EXPECT_EQ(display.GetText(PortStatusText), test::LinkEstablished);
  EXPECT_TRUE(ports.Device("COM3").held);
  EXPECT_TRUE(ports.Device("COM1").writes.empty());
  EXPECT_TRUE(ports.Device("COM2").writes.empty());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Discovery, LateAnswerIsListedButNotRecognised) {
  // The answer is due 2 ms after the "A", but the scan waits only 1 ms before it looks.
  FakeDevice& slow = Module("COM2", 2);
  Scan();
  EXPECT_EQ(portList().items, (std::vector<std::string>{"COM2"}));
  EXPECT_EQ(display.GetText(PortStatusText), test::ModuleNotFound);
  EXPECT_EQ(ports.openAttempts.size(), 21u);  // all twenty, then the reopen
  EXPECT_TRUE(slow.held);
}

TEST_F(Discovery, OtherFirstByteIsActedOnButIsNotTheModule) {
  FakeDevice& other = ports.Add("COM1");
  // The scan handles answers like any other response, so "Y" sets the packet text, yet only "&"
  // ends the search and it goes on to COM4.
  other.AnswerTo("A", "Y", 0);
  Module("COM4");
  Scan();
  EXPECT_EQ(display.GetText(linkStatusText), test::PacketDelivered);
  EXPECT_EQ(portList().items, (std::vector<std::string>{"COM1", "COM4"}));
  EXPECT_EQ(display.GetText(PortCombo), "COM4");
  EXPECT_EQ(display.GetText(PortStatusText), test::LinkEstablished);
}

TEST_F(Discovery, ModuleAboveCom20IsNeverFound) {
  Module("COM21");
  Scan();
  EXPECT_EQ(display.GetText(PortStatusText), test::ModuleNotFound);
  EXPECT_EQ(std::count(ports.openAttempts.begin(), ports.openAttempts.end(), "COM21"), 0);
}

TEST_F(Discovery, ModulePortThatCannotReopenStaysSelected) {
  FakeDevice& module = Module("COM3");
  // The try uses up the single permitted open. The tried port is closed before the reopen, so when
  // that fails no link is left, while the selection and the status text stay.
  module.opensAllowed = 1;  // taken by another program right after the try
  Scan();
  EXPECT_EQ(display.GetText(PortCombo), "COM3");
  EXPECT_EQ(display.GetText(PortStatusText), test::LinkEstablished);
  EXPECT_FALSE(system.link.IsOpen());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Discovery, ReopenWithNothingSelectedClosesTheLink) {
  // This opens the link without choosing anything in PortCombo, so the reopen has no name to work
  // with.
  ConnectTo("COM9");
  system.discovery.ReopenSelectedPort();
  EXPECT_FALSE(system.link.IsOpen());
  EXPECT_EQ(ports.HeldPorts(), 0);
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
}  // namespace cfg::test
