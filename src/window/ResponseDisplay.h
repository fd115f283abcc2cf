#pragma once

#include <string>

#include "protocol/Response.h"
#include "window/ControlIds.h"
#include "window/Display.h"

namespace cfg {

// What each response the reader takes does to the window: the status texts
// of the answers, the readout and the log of the reports, and the lists and
// labels a data report confirms.
class ResponseDisplay {
 public:
  ResponseDisplay(Display& display, const AssignedControls& controls)
      : display_(display), controls_(controls) {}

  // A response whose text, if it carries one, was read in full.
  void Show(const Response& response);

 private:
  void ShowTemperatureReport(const std::string& text);
  void ShowDataReport(const std::string& text);

  Display& display_;
  AssignedControls controls_;
};

}  // namespace cfg
