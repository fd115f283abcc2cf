#pragma once

#include "control/SensorController.h"
#include "link/Pause.h"
#include "link/PortDiscovery.h"
#include "link/Sender.h"
#include "link/SensorLink.h"
#include "link/SerialPort.h"
#include "protocol/ResponseReader.h"
#include "ui/ControlIds.h"
#include "ui/Display.h"
#include "ui/MessageBoxes.h"

namespace cfg {

// What the sensor logic needs of the platform.
struct PlatformServices {
  SerialPorts& ports;
  SystemTimer& timer;
  Display& display;
  MessageBoxes& boxes;
};

// The process-wide values of the sensor side, in one place: the link, the
// pause's flag, the last response, the channel and period values, and the
// identifiers of the controls created without a fixed one.
class SensorSystem {
 public:
  SensorSystem(const PlatformServices& platform, const AssignedControls& controls)
      : link(platform.ports),
        sender(link, platform.boxes),
        pause(platform.timer),
        reader(link, platform.display, controls),
        discovery(link, sender, pause, reader, platform.display),
        controller(reader, sender, pause, discovery, platform.display, platform.boxes, controls) {}

  SensorSystem(const SensorSystem&) = delete;
  SensorSystem& operator=(const SensorSystem&) = delete;

  SensorLink link;
  Sender sender;
  Pause pause;
  ResponseReader reader;
  PortDiscovery discovery;
  SensorController controller;
};

}  // namespace cfg
