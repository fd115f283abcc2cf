/*
 * Passes reads and writes on to the held port and answers 0 while none is held, so a caller can
 * poll before a port is open.
 */
#include "window/SensorLink.h"

#include <utility>

namespace cfg {

bool SensorLink::Open(const std::string& name, const LinkSettings& settings) {
  if (name.empty()) return false;
  auto fresh = ports_.Open(name, settings);
  if (!fresh) return false;
  port_ = std::move(fresh);  // the previous port, if any, closes here
  return true;
}

std::int32_t SensorLink::AvailableInput() {
  if (!port_) return 0;
  const std::int32_t waiting = port_->AvailableInput();
  // A negative count from the port is turned into 0, so callers see nothing below zero.
  return waiting > 0 ? waiting : 0;
}

std::int32_t SensorLink::Read(std::uint8_t* buffer, std::int32_t count) {
  if (!port_ || count <= 0) return 0;
  return port_->Read(buffer, count);
}

std::int32_t SensorLink::Write(const std::uint8_t* bytes, std::int32_t count) {
  if (!port_ || count <= 0) return 0;
  return port_->Write(bytes, count);
}

}  // namespace cfg
