#include "port/PortNaming.h"

namespace cfg {

PortNaming SystemPortNaming() {
  return {"DEVICE|auto",
          "DEVICE (/dev/ttyUSB0, /dev/ttyACM0, a pty), or auto: the first serial "
          "device (ttyUSB*, ttyACM*, ttyAMA*, serial*, ttyS*) that answers the link check; "
          "program takes --port once for each of several ports",
          true};
}

}  // namespace cfg
