#include "port/ListeningSocket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cfg {

bool ListenOn(const std::string& host, int port, ListeningSocket& listening, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int result = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); result != 0) {
    error = gai_strerror(result);
    return false;
  }
  const addrinfo& first = *found;
  const int fd = socket(first.ai_family, first.ai_socktype | SOCK_CLOEXEC, first.ai_protocol);
  const bool ipv6 = first.ai_family == AF_INET6;
  const int one = 1;
  if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);  // a restart within TIME_WAIT
  if (fd >= 0 && ipv6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
  if (fd < 0 || bind(fd, first.ai_addr, first.ai_addrlen) != 0 || listen(fd, 16) != 0) {
    error = std::string("cannot listen there: ") + std::strerror(errno);
    if (fd >= 0) close(fd);
    freeaddrinfo(found);
    return false;
  }
  freeaddrinfo(found);
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  listening.handle = fd;
  listening.ipv6 = ipv6;
  listening.port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                              : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  return true;
}

void CloseListening(const ListeningSocket& listening) {
  if (listening.handle >= 0) close(static_cast<int>(listening.handle));
}

}  // namespace cfg
