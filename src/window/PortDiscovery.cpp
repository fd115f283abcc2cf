#include "window/PortDiscovery.h"

#include "window/ControlIds.h"
#include "protocol/Letters.h"
#include "window/Palette.h"

namespace cfg {

void PortDiscovery::ScanPorts() {
  int listedIndex = -1;
  display_.ClearItems(PortCombo);
  for (int n = FirstCandidatePort; n <= LastCandidatePort; ++n) {
    const std::string name = CandidatePortName(n);
    if (link_.Open(name, ModuleLinkSettings)) {
      ++listedIndex;
      sender_.SendCommand(LinkCheck);
      pause_(LinkCheckAnswerWindowMs);
      reader_.PollResponses();
      display_.AddItem(PortCombo, -1, name);
      link_.Close();
      // The scan stops at the first "&", so a try never starts with "&" left
      // over and a silent port is never taken for the module.
      if (reader_.LastResponse() == Linked) break;
    }
    ShowModuleNotFound();
  }
  display_.SelectItem(PortCombo, listedIndex);
  ReopenSelectedPort();
}

void PortDiscovery::ReopenSelectedPort() {
  if (link_.IsOpen()) link_.Close();
  link_.Open(display_.GetText(PortCombo), ModuleLinkSettings);
}

void PortDiscovery::ShowUncheckedPortStatus() {
  if (link_.IsOpen())
    display_.SetText(PortStatusText, "");  // as before the scan; an "&" shows the link
  else
    ShowModuleNotFound();
}

void PortDiscovery::ShowModuleNotFound() {
  display_.SetColor(PortStatusText, ColorKind::Text, ErrorColor);
  display_.SetText(PortStatusText, ModuleNotFoundText);
}

}  // namespace cfg
