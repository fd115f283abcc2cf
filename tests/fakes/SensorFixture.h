/*
 * Runs the real controller, reader and sender on one virtual clock shared by the timer and the
 * ports. A test can call ConnectTo, script the returned device, drive controller() and inspect
 * display and boxes.
 */
#pragma once

#include <gtest/gtest.h>

#include "window/SensorSide.h"
#include "fakes/FakeDisplay.h"
#include "fakes/FakeMessageBoxes.h"
#include "fakes/FakeSerial.h"

namespace cfg::test {

// The whole sensor side over fake platform pieces.
class SensorFixture : public ::testing::Test {
 protected:
  SensorFixture()
      : timer(clock), ports(clock), system({ports, timer, display, boxes}, TestControls) {}

  // A module on the port, opened as the link's current port.
  FakeDevice& ConnectTo(const std::string& name) {
    FakeDevice& device = ports.Add(name);
    // A failed open is reported, but the test goes on with the link unchanged.
    EXPECT_TRUE(system.link.Open(name, ModuleLinkSettings));
    return device;
  }

  void TearDown() override {
    EXPECT_EQ(ports.BlockingReads(), 0) << "a read asked for more than was waiting";
  }

  SensorController& controller() { return system.controller; }
  const std::string& last() { return system.reader.LastResponse(); }

  static constexpr ControlId channelLabel = TestControls.channelLabel;
  static constexpr ControlId periodLabel = TestControls.periodLabel;
  static constexpr ControlId temperatureField = TestControls.temperatureField;
  static constexpr ControlId linkStatusText = TestControls.linkStatusText;

  // Order matters: members are built top down, so the clock precedes the timer and ports, and
  // system, built from the rest, comes last.
  VirtualClock clock;
  FakeTimer timer;
  FakeSerialPorts ports;
  FakeDisplay display;
  FakeMessageBoxes boxes;
  SensorSide system;
};

}  // namespace cfg::test
