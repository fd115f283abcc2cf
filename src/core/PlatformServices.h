#pragma once

#include "core/Display.h"
#include "core/MessageBoxes.h"
#include "core/SerialPorts.h"
#include "core/SystemTimer.h"

namespace cfg {

// What the sensor logic needs of the platform.
struct PlatformServices {
  SerialPorts& ports;
  SystemTimer& timer;
  Display& display;
  MessageBoxes& boxes;
};

}  // namespace cfg
