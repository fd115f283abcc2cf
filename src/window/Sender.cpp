#include "window/Sender.h"

#include "protocol/Commands.h"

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
  const std::uint8_t byte = ArgumentByte(value);
  link_.Write(&byte, 1);
}

void Sender::ShowPortError() {
  boxes_.ShowMessageBox(PortErrorTitle, PortErrorText, MbIconError);
}

}  // namespace cfg
