#pragma once

// The test side of tools/pty-com-ports.py. That helper runs the test program
// with pty-backed COM ports in the Wine prefix and plays the device behind
// them; it listens on 127.0.0.1 at the port named by PTY_COM_PORTS_CONTROL.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <numeric>
#include <vector>

namespace cfg::test {

using Bytes = std::vector<std::uint8_t>;

// Every byte value once, 0x00 to 0xFF: what a binary-clean port passes.
inline Bytes AllByteValues() {
  Bytes bytes(256);
  std::iota(bytes.begin(), bytes.end(), 0);
  return bytes;
}

// One connection to the helper; the ports created through it vanish with it.
// Every failure to talk to the helper fails the current test with its reason.
class PtyComPorts {
 public:
  PtyComPorts();
  ~PtyComPorts();
  PtyComPorts(const PtyComPorts&) = delete;
  PtyComPorts& operator=(const PtyComPorts&) = delete;

  // A fresh port: "COMn", or the given dosdevices name; "" on failure.
  std::string Create(const std::string& name = "");
  // The device sends these bytes to the program.
  bool Send(const std::string& port, const Bytes& bytes);
  // What the program wrote since the last Take, waiting up to timeoutMs for
  // at least `count` bytes.
  Bytes Take(const std::string& port, std::size_t count, int timeoutMs = 2000);
  // The tty's line settings: baud, data, parity, stop, rtscts, ixon, ixoff, inpck.
  std::map<std::string, std::string> Line(const std::string& port);
  // How many descriptors of the port are open outside the helper (Wine's
  // server holds one for every open handle); -1 on failure.
  int Holders(const std::string& port);
  // Closes the pty master: to the program the device has gone.
  bool Vanish(const std::string& port);
  // The same, `ms` milliseconds from now, done by the helper while the
  // program waits (the call returns at once).
  bool SendLater(int ms, const std::string& port, const Bytes& bytes);
  bool VanishLater(int ms, const std::string& port);

 private:
  class WinsockSession {
   public:
    WinsockSession();
    ~WinsockSession();
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;
  };

  void Connect();
  // The reply's text after "ok", or nothing (the test failed) on any error.
  std::optional<std::string> Request(const std::string& line);

  WinsockSession winsock_;
  // A winsock SOCKET, kept as its integer type so that this header needs no
  // winsock2.h (which must come before any windows.h).
  std::uintptr_t socket_;
};

}  // namespace cfg::test
