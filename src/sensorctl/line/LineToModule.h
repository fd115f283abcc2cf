#pragma once

#include <memory>
#include <string>

#include "protocol/SerialChannel.h"
#include "sensorctl/core/Expected.h"
#include "sensorctl/line/Exchanges.h"
#include "sensorctl/line/ModuleLine.h"

namespace cfg::line {

// A line to the module on one port: the port open, the timing set for the
// adapter behind it (AdapterGap), and the module's line over it. Made here
// alone, for a command's session, the scan, program's passes and monitor.
class LineToModule {
 public:
  // Opens port; PortUnavailable ("PORT: cause") when it does not open.
  static core::Expected<std::unique_ptr<LineToModule>> Open(const std::string& port, const LineTiming& timing);
  // Over a channel that someone else keeps open (monitor's port keeper).
  LineToModule(WaitableChannel& channel, std::string port, const LineTiming& timing);
  // The open channel, for whoever keeps the port from now on; the line is gone.
  static std::unique_ptr<WaitableChannel> Release(std::unique_ptr<LineToModule> line);

  LineToModule(const LineToModule&) = delete;
  LineToModule& operator=(const LineToModule&) = delete;

  const std::string& Port() const { return port_; }
  ModuleLine& Line() { return line_; }
  Exchanges ExchangesOnLine() { return Exchanges(line_, port_); }

 private:
  LineToModule(std::unique_ptr<WaitableChannel> owned, std::string port, const LineTiming& timing);

  std::unique_ptr<WaitableChannel> owned_;  // before line_, which reads from it
  std::string port_;
  ModuleLine line_;
};

// The port alone opened, for one who keeps it and makes its lines
// (monitor's port keeper); PortUnavailable ("PORT: cause") when it does not open.
core::Expected<std::unique_ptr<WaitableChannel>> OpenChannel(const std::string& port);

}  // namespace cfg::line
