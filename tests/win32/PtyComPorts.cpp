/*
 * Drives the pty helper over one loopback TCP connection with a line protocol: a command is one
 * line of text, and its answer is one line that starts with "ok" on success. The constructor
 * connects once, and each command method builds its text and hands it to Request, which records a
 * test failure and returns nothing when the exchange goes wrong. The command methods turn that
 * nothing into their own failure value: "", false, an empty container or -1. Byte payloads travel
 * as hex, which keeps the line and its space-separated fields intact.
 */
#include "PtyComPorts.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace cfg::test {

namespace {

// Longer than any wait the helper makes for us: a dead helper fails the test
// instead of hanging it.
constexpr DWORD ReplyTimeoutMs = 15000;

static_assert(sizeof(SOCKET) == sizeof(std::uintptr_t), "a SOCKET fits its holder");

// Two lower-case digits per byte, so 0x0A becomes "0a"; pair has room for the digits and the
// terminator.
std::string ToHex(const Bytes& bytes) {
  std::string hex;
  char pair[3];
  for (auto b : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", b);
    hex += pair;
  }
  return hex;
}

Bytes FromHex(const std::string& hex) {
  Bytes bytes;
  // Testing i + 1 drops a lone last digit and never reads past the end: "0aff1" gives 0x0A and
  // 0xFF.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

}  // namespace

// winsock_ is declared before socket_, so this runs before Connect needs Winsock, and the cleanup
// runs after ~PtyComPorts has closed the socket. Keep that member order.
PtyComPorts::WinsockSession::WinsockSession() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
}

PtyComPorts::WinsockSession::~WinsockSession() { WSACleanup(); }

PtyComPorts::PtyComPorts() : socket_(INVALID_SOCKET) { Connect(); }

PtyComPorts::~PtyComPorts() {
  if (socket_ != INVALID_SOCKET) closesocket(socket_);
}

// socket_ is set only as the last step, so every early return leaves it at INVALID_SOCKET and
// later requests fail with a message.
void PtyComPorts::Connect() {
  const char* port = std::getenv("PTY_COM_PORTS_CONTROL");
  if (!port) {
    ADD_FAILURE() << "PTY_COM_PORTS_CONTROL is not set: run this program through "
                     "tools/pty-com-ports.py";
    return;
  }
  const SOCKET candidate = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (candidate == INVALID_SOCKET) {
    ADD_FAILURE() << "no socket for the pty helper: " << WSAGetLastError();
    return;
  }
  // Winsock takes this time-out as a DWORD of milliseconds, not as a timeval. It bounds each recv,
  // not the whole reply.
  const DWORD timeout = ReplyTimeoutMs;
  setsockopt(candidate, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
             sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(std::atoi(port)));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(candidate, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ADD_FAILURE() << "cannot reach the pty helper at port " << port << ": " << WSAGetLastError();
    closesocket(candidate);
    return;
  }
  socket_ = candidate;
}

std::optional<std::string> PtyComPorts::Request(const std::string& line) {
  if (socket_ == INVALID_SOCKET) {
    ADD_FAILURE() << "no pty helper for: " << line;
    return std::nullopt;
  }
  const std::string request = line + "\n";
  if (send(socket_, request.data(), static_cast<int>(request.size()), 0) !=
      static_cast<int>(request.size())) {
    ADD_FAILURE() << "pty helper: sending failed: " << line;
    return std::nullopt;
  }
  // One request is outstanding at a time, so the reply is all that arrives.
  std::string reply;
  char chunk[4096];
  // TCP may deliver the line in pieces, so read on until its newline. A recv of 0 is a closed
  // connection and a negative one an error or the time-out.
  while (reply.empty() || reply.back() != '\n') {
    const int n = recv(socket_, chunk, sizeof chunk, 0);
    if (n <= 0) {
      ADD_FAILURE() << "pty helper: no reply to: " << line;
      return std::nullopt;
    }
    reply.append(chunk, static_cast<std::size_t>(n));
  }
  reply.pop_back();
  if (reply.rfind("ok", 0) != 0) {
    ADD_FAILURE() << "pty helper: " << reply << " (request: " << line.substr(0, 80) << ")";
    return std::nullopt;
  }
  // "ok COM40" gives "COM40"; a bare "ok" has no text after it and gives "".
  return reply.size() > 3 ? reply.substr(3) : "";
}

std::string PtyComPorts::Create(const std::string& name) {
  return Request(name.empty() ? "create" : "create " + name).value_or("");
}

bool PtyComPorts::Send(const std::string& port, const Bytes& bytes) {
  return Request("send " + port + " " + ToHex(bytes)).has_value();
}

// The helper does the waiting, so timeoutMs has to stay below ReplyTimeoutMs, or recv gives up
// first.
Bytes PtyComPorts::Take(const std::string& port, std::size_t count, int timeoutMs) {
  const auto hex = Request("take " + port + " " + std::to_string(count) + " " +
                           std::to_string(timeoutMs));
  return hex ? FromHex(*hex) : Bytes{};
}

std::map<std::string, std::string> PtyComPorts::Line(const std::string& port) {
  std::map<std::string, std::string> settings;
  std::istringstream pairs(Request("line " + port).value_or(""));
  // "baud=9600 stop=1" becomes two entries; a word without '=' is skipped.
  for (std::string pair; pairs >> pair;) {
    const auto equals = pair.find('=');
    if (equals != std::string::npos) settings[pair.substr(0, equals)] = pair.substr(equals + 1);
  }
  return settings;
}

int PtyComPorts::Holders(const std::string& port) {
  const auto count = Request("holders " + port);
  // -1 keeps a failed request apart from a port that nobody holds, which is 0.
  return count ? std::atoi(count->c_str()) : -1;
}

bool PtyComPorts::Vanish(const std::string& port) {
  return Request("vanish " + port).has_value();
}

bool PtyComPorts::SendLater(int ms, const std::string& port, const Bytes& bytes) {
  return Request("later " + std::to_string(ms) + " send " + port + " " + ToHex(bytes)).has_value();
}

bool PtyComPorts::VanishLater(int ms, const std::string& port) {
  return Request("later " + std::to_string(ms) + " vanish " + port).has_value();
}

}  // namespace cfg::test
