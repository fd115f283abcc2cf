#pragma once

#include "core/ControlIds.h"
#include "core/Display.h"
#include "core/MessageBoxes.h"
#include "core/Pause.h"
#include "core/PlatformServices.h"
#include "core/PortDiscovery.h"
#include "core/ResponseReader.h"
#include "core/Sender.h"
#include "core/SensorController.h"
#include "core/SensorLink.h"
#include "core/SerialPorts.h"

namespace cfg {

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
