#pragma once

#include <string>

#include "protocol/CandidatePortRange.h"
#include "window/Display.h"
#include "window/Pause.h"
#include "window/ResponseReader.h"
#include "window/Sender.h"
#include "window/SensorLink.h"
#include "window/Texts.h"

namespace cfg {

inline constexpr int LinkCheckAnswerWindowMs = 1;

// Finds the module's port at start-up and reconnects to the chosen one.
class PortDiscovery {
 public:
  PortDiscovery(SensorLink& link, Sender& sender, Pause& pause, ResponseReader& reader,
                Display& display)
      : link_(link), sender_(sender), pause_(pause), reader_(reader), display_(display) {}

  // Tries COM1..COM20 once each, lists every port that opens, stops at the
  // first that answers the link check, then selects the last listed port and
  // reopens it.
  void ScanPorts();
  // Closes the link and opens the port PortCombo shows; the outcome shows
  // only in the link's IsOpen.
  void ReopenSelectedPort();
  // After a port change, before its link check: claims no link for the new
  // port; one that did not open shows as the scan shows a port without the
  // module.
  void ShowUncheckedPortStatus();

 private:
  void ShowModuleNotFound();

  SensorLink& link_;
  Sender& sender_;
  Pause& pause_;
  ResponseReader& reader_;
  Display& display_;
};

}  // namespace cfg
