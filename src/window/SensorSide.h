#pragma once

#include "window/ControlIds.h"
#include "window/Display.h"
#include "window/MessageBoxes.h"
#include "window/Pause.h"
#include "window/PlatformServices.h"
#include "window/PortDiscovery.h"
#include "window/ResponseReader.h"
#include "window/Sender.h"
#include "window/SensorController.h"
#include "window/SensorLink.h"
#include "protocol/SerialPorts.h"

namespace cfg {

// The process-wide values of the sensor side, in one place: the link, the
// pause's flag, the last response, the channel and period values, and the
// identifiers of the controls created without a fixed one.
class SensorSide {
 public:
  SensorSide(const PlatformServices& platform, const AssignedControls& controls)
      : link(platform.ports),
        sender(link, platform.boxes),
        pause(platform.timer),
        reader(link, platform.display, controls),
        discovery(link, sender, pause, reader, platform.display),
        controller(reader, sender, pause, discovery, platform.display, platform.boxes, controls) {}

  SensorSide(const SensorSide&) = delete;
  SensorSide& operator=(const SensorSide&) = delete;

  SensorLink link;
  Sender sender;
  Pause pause;
  ResponseReader reader;
  PortDiscovery discovery;
  SensorController controller;
};

}  // namespace cfg
