#include <winsock2.h>
#include <ws2tcpip.h>

#include "port/ListeningSocket.h"

namespace cfg {

namespace {

std::string SocketErrorText(int code) {
  switch (code) {  // the words a POSIX system uses, for the same messages on both
    case WSAEADDRINUSE: return "Address already in use";
    case WSAEADDRNOTAVAIL: return "Cannot assign requested address";
    case WSAEACCES: return "Permission denied";
    default: return "socket error " + std::to_string(code);
  }
}

bool SocketsStarted() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

}  // namespace

bool ListenOn(const std::string& host, int port, ListeningSocket& listening, std::string& error) {
  if (!SocketsStarted()) return error = "cannot listen there: Windows sockets cannot be started", false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int result = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); result != 0) {
    error = gai_strerrorA(result);
    return false;
  }
  const addrinfo& first = *found;
  const SOCKET s = socket(first.ai_family, first.ai_socktype, first.ai_protocol);
  const bool ipv6 = first.ai_family == AF_INET6;
  const BOOL one = TRUE;
  // Exclusive: on Windows SO_REUSEADDR would let a second server take a port in use.
  if (s != INVALID_SOCKET)
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one), sizeof one);
  if (s != INVALID_SOCKET && ipv6)
    setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&one), sizeof one);
  if (s == INVALID_SOCKET || bind(s, first.ai_addr, static_cast<int>(first.ai_addrlen)) != 0 || listen(s, 16) != 0) {
    error = "cannot listen there: " + SocketErrorText(WSAGetLastError());
    if (s != INVALID_SOCKET) closesocket(s);
    freeaddrinfo(found);
    return false;
  }
  freeaddrinfo(found);
  sockaddr_storage bound{};
  int length = sizeof bound;
  getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length);
  listening.handle = static_cast<std::intptr_t>(s);
  listening.ipv6 = ipv6;
  listening.port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                              : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  return true;
}

void CloseListening(const ListeningSocket& listening) {
  if (listening.handle != -1) closesocket(static_cast<SOCKET>(listening.handle));
}

}  // namespace cfg
