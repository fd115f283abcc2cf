#pragma once

namespace cfg {

struct LinkSettings {
  int baudRate;
  int dataBits;
  int parity;     // 0: none
  int stopBits;   // 2: two stop bits
  int handshake;  // 0: none
  int inputQueueSize;
  int outputQueueSize;
};

// The one set of line settings of every open.
inline constexpr LinkSettings ModuleLinkSettings{115200, 8, 0, 2, 0, 8, 8};

}  // namespace cfg
