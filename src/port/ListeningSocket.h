#pragma once

#include <cstdint>
#include <string>

namespace cfg {

// A TCP socket that listens, for a server library to take over.
struct ListeningSocket {
  std::intptr_t handle = -1;  // the system's socket: a descriptor, or a Windows SOCKET
  bool ipv6 = false;
  int port = 0;  // as bound: port 0 asks for a free one
};

// Listening on the first address that host names (as any client would take
// it) at port. An IPv6 address means that address only. False with error
// set to the resolver's words, or to "cannot listen there: " and the cause.
bool ListenOn(const std::string& host, int port, ListeningSocket& listening, std::string& error);

void CloseListening(const ListeningSocket& listening);

}  // namespace cfg
