#pragma once

namespace cfg {

// How this system's serial ports are named on sensorctl's command line.
struct PortNaming {
  const char* typeName;  // --port's value in the help: "DEVICE|auto"
  const char* help;      // what --port takes
  bool scanFolder;       // whether --scan DIR (devices looked for in a folder) is offered
};

// Each system has its own.
PortNaming SystemPortNaming();

}  // namespace cfg
