#include "core/Sender.h"

namespace cfg {

void Sender::SendCommand(const std::string& text) {
  if (!link_.IsOpen()) {
    ShowPortError();
    return;
  }
  link_.Write(reinterpret_cast<const std::uint8_t*>(text.data()),
              static_cast<std::int32_t>(text.size()));
}

void Sender::SendByte(std::int32_t value) {
  if (!link_.IsOpen()) {
    ShowPortError();
    return;
  }
  const auto byte = static_cast<std::uint8_t>(value & 0xFF);
  link_.Write(&byte, 1);
}

void Sender::ShowPortError() {
  boxes_.ShowMessageBox(PortErrorTitle, PortErrorText, MbIconError);
}

}  // namespace cfg
