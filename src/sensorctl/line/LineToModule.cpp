/*
 * Opens a serial port and joins it to a module line whose timing is adjusted for that port. Open
 * gets the channel from OpenChannel and hands it to the owning constructor; a failure is passed on
 * before any line exists.
 */
#include "sensorctl/line/LineToModule.h"

#include "port/PortAccess.h"
#include "sensorctl/line/AdapterGap.h"

namespace cfg::line {

core::Expected<std::unique_ptr<WaitableChannel>> OpenChannel(const std::string& port) {
  std::string error;
  std::unique_ptr<WaitableChannel> channel = OpenPort(port, error);
  if (!channel) return core::Outcome::Failure(core::PortUnavailable, error);
  return channel;
}

core::Expected<std::unique_ptr<LineToModule>> LineToModule::Open(const std::string& port, const LineTiming& timing) {
  core::Expected<std::unique_ptr<WaitableChannel>> channel = OpenChannel(port);
  if (!channel) return channel.Failure();
  return std::unique_ptr<LineToModule>(new LineToModule(channel.Take(), port, timing));
}

LineToModule::LineToModule(WaitableChannel& channel, std::string port, const LineTiming& timing)
    : port_(std::move(port)), line_(channel, TimingOnPort(timing, port_)) {}

// line_ is built from *owned_ and port_, so both must stay declared ahead of it.
LineToModule::LineToModule(std::unique_ptr<WaitableChannel> owned, std::string port, const LineTiming& timing)
    : owned_(std::move(owned)), port_(std::move(port)), line_(*owned_, TimingOnPort(timing, port_)) {}

// Gives null for a null line, and also for one built over a borrowed channel, whose owned_ is
// empty.
std::unique_ptr<WaitableChannel> LineToModule::Release(std::unique_ptr<LineToModule> line) {
  return line ? std::move(line->owned_) : nullptr;
}

}  // namespace cfg::line
