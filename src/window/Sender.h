#pragma once

#include <cstdint>
#include <string>

#include "window/MessageBoxes.h"
#include "window/SensorLink.h"
#include "window/Texts.h"

namespace cfg {

// The only way the system sends. With no port open each call shows the
// port error box instead; a failed write on an open port is silent.
class Sender {
 public:
  Sender(SensorLink& link, MessageBoxes& boxes) : link_(link), boxes_(boxes) {}

  // Writes the text's bytes in one write, without a terminator.
  void SendCommand(const std::string& text);
  // Writes exactly one byte: the low 8 bits of the value.
  void SendByte(std::int32_t value);

 private:
  void ShowPortError();

  SensorLink& link_;
  MessageBoxes& boxes_;
};

}  // namespace cfg
