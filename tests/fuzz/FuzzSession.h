#pragma once

// One fuzzed session: the real reader and actions over the fake port,
// display and message boxes, driven by a decoded script, with every poll
// checked against the line and every step checked against the expected
// window, last response, writes and boxes.

#include <cstddef>

#include "window/SensorSide.h"
#include "ExpectedSession.h"
#include "fakes/FakeDisplay.h"
#include "fakes/FakeMessageBoxes.h"
#include "fakes/FakeSerial.h"
#include "LineWatch.h"
#include "PollRecorder.h"
#include "SessionScript.h"

namespace cfg::fuzz {

class FuzzSession {
 public:
  explicit FuzzSession(const SessionScript& script);
  FuzzSession(const FuzzSession&) = delete;
  FuzzSession& operator=(const FuzzSession&) = delete;

  void Run();

 private:
  void IdleThenPoll(int milliseconds);
  void ControlEvent(const HostStep& step);
  int MakeUsersChoice(const HostStep& step);
  void LoopPoll();
  void Replay(std::size_t expectedPolls);
  void ReplayAction(std::int32_t control, const ActionPolls& polls);
  void CheckPolls(std::size_t first, std::size_t end, bool lastPart);
  void DrainLine();

  void CheckWindow();
  void CheckUntouchedControls();
  void CheckWholeLog();
  void CheckSent();

  const SessionScript& script_;
  test::VirtualClock clock_;
  test::FakeTimer timer_{clock_};
  test::FakeSerialPorts fakePorts_{clock_};
  test::FakeDevice& module_;
  PollLog pollLog_;
  RecordingPorts ports_{fakePorts_, pollLog_, clock_};
  test::FakeDisplay display_;
  test::FakeMessageBoxes boxes_;
  SensorSide system_;
  LineWatch line_;
  ExpectedSession expected_;
  std::size_t writesChecked_ = 0;
  std::size_t boxesChecked_ = 0;
};

}  // namespace cfg::fuzz
