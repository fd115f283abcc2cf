#pragma once

#include "window/Display.h"
#include "window/MessageBoxes.h"
#include "protocol/SerialPorts.h"
#include "window/SystemTimer.h"

namespace cfg {

// What the sensor logic needs of the platform.
struct PlatformServices {
  SerialPorts& ports;
  SystemTimer& timer;
  Display& display;
  MessageBoxes& boxes;
};

}  // namespace cfg
