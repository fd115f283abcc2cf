#include "port/SocketConnection.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace cfg {

SocketConnection ConnectionOf(int socket, int& error) {
  error = 0;
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) == 0) return SocketConnection::Connected;
  if (errno != ENOTCONN) return error = errno, SocketConnection::Failed;
  // Not connected: still connecting shows nothing; a connect that failed
  // shows an error or a hang-up.
  pollfd look{socket, POLLOUT, 0};
  if (::poll(&look, 1, 0) <= 0 || (look.revents & (POLLERR | POLLHUP)) == 0) return SocketConnection::Pending;
  int pending = 0;
  socklen_t length = sizeof pending;
  if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &pending, &length) == 0) error = pending;
  return SocketConnection::Failed;
}

}  // namespace cfg
