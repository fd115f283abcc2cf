// What the live board shows of each port: the names as they are where they
// fit; otherwise what tells them apart, whole UTF-8 characters only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sensorctl/program/PortLabels.h"

namespace cfg::program {
namespace {

TEST(PortLabels, KeepWhatTellsThePortsApartWithinTheWidth) {
  const std::string byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_";
  const std::string ellipsis = "\xE2\x80\xA6";
  struct Case {
    std::vector<std::string> ports;
    std::size_t width;
    std::vector<std::string> labels;
  } cases[] = {
      // They fit: as they are, shared parts and all.
      {{"/dev/ttyUSB0", "/dev/ttyUSB1"}, 12, {"/dev/ttyUSB0", "/dev/ttyUSB1"}},
      // The shared beginning and end go, each at a separator.
      {{byId + "A50285B1-if00-port0", byId + "A50285B2-if00-port0", byId + "A5028XY9-if00-port0"},
       24,
       {ellipsis + "A50285B1" + ellipsis, ellipsis + "A50285B2" + ellipsis, ellipsis + "A5028XY9" + ellipsis}},
      {{"/dev/ttyUSB10", "/dev/ttyUSB1"}, 10, {ellipsis + "ttyUSB10", ellipsis + "ttyUSB1"}},
      // Still too long: its end stays.
      {{"/dev/ttyUSB0", byId + "A50285B1-if00-port0"},
       24,
       {ellipsis + "ttyUSB0", "~ART_A50285B1-if00-port0"}},
      // Characters, not bytes: nothing cut within one.
      {{u8"/dev/Кухня-датчик-1", u8"/dev/Кухня-датчик-2"}, 12, {ellipsis + "1", ellipsis + "2"}},
      {{u8"/a/жжжжжжжж1", "/b/x"}, 5, {u8"~жжж1", ellipsis + "b/x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(PortLabels(c.ports, c.width), c.labels) << c.ports.front();
}

}  // namespace
}  // namespace cfg::program
