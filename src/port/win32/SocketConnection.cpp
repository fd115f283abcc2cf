#include "port/SocketConnection.h"

#include <winsock2.h>

namespace cfg {

SocketConnection ConnectionOf(int socket, int& error) {
  error = 0;
  const auto handle = static_cast<SOCKET>(socket);
  sockaddr_storage peer{};
  int size = sizeof peer;
  if (::getpeername(handle, reinterpret_cast<sockaddr*>(&peer), &size) == 0) return SocketConnection::Connected;
  if (::WSAGetLastError() != WSAENOTCONN) return SocketConnection::Failed;
  // Windows says a non-blocking connect that failed in the "exception" set.
  fd_set failed;
  FD_ZERO(&failed);
  FD_SET(handle, &failed);
  timeval now{0, 0};
  if (::select(0, nullptr, nullptr, &failed, &now) <= 0) return SocketConnection::Pending;
  return SocketConnection::Failed;
}

}  // namespace cfg
