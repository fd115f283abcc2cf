#include "port/PortNaming.h"

namespace cfg {

// No folder of device nodes to scan: COM ports are found by number.
PortNaming SystemPortNaming() {
  return {"COMn|auto",
          "COMn (COM1 ... COM20 and beyond), or auto: the first of COM1 ... COM20 "
          "that answers the link check; program takes --port once for each of several ports",
          false};
}

}  // namespace cfg
