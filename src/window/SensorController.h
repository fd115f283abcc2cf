#pragma once

#include <cstdint>
#include <string>

#include "window/ControlIds.h"
#include "window/Display.h"
#include "window/LoopSteps.h"
#include "window/MessageBoxes.h"
#include "window/Pause.h"
#include "window/PortDiscovery.h"
#include "window/ResponseReader.h"
#include "window/Sender.h"

namespace cfg {

inline constexpr int StoreAnswerWaitMs = 50;
inline constexpr int ReturnToWorkAnswerWaitMs = 10;

// The sensor-side logic: the reader with its last response, the channel and
// period values last sent, and the action behind each control.
class SensorController : public LoopSteps {
 public:
  SensorController(ResponseReader& reader, Sender& sender, Pause& pause,
                   PortDiscovery& discovery, Display& display, MessageBoxes& boxes,
                   const AssignedControls& controls)
      : reader_(reader), sender_(sender), pause_(pause), discovery_(discovery),
        display_(display), boxes_(boxes), controls_(controls) {}

  void PollResponses() override { reader_.PollResponses(); }
  // Runs the action of the control; returns once it is complete, message
  // boxes closed. Identifiers without an action do nothing.
  void HandleControlEvent(std::int32_t control) override;

  const std::string& LastResponse() const { return reader_.LastResponse(); }
  std::uint8_t ChannelValue() const { return channel_; }
  std::uint8_t PeriodValue() const { return period_; }

 private:
  void ChangePort();
  void StoreInEeprom();
  void MarkParametersPending();
  void SendParameters();
  void StepCorrection(int direction);
  void ReadSensorData();
  void ReturnSensorToWork();

  void SetLabelsBackground(Color color);

  ResponseReader& reader_;
  Sender& sender_;
  Pause& pause_;
  PortDiscovery& discovery_;
  Display& display_;
  MessageBoxes& boxes_;
  AssignedControls controls_;
  std::uint8_t channel_ = 0;
  std::uint8_t period_ = 0;
};

}  // namespace cfg
