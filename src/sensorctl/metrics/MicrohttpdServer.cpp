#include <microhttpd.h>

#include <netdb.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>

#include "sensorctl/metrics/MetricsServer.h"
#include "sensorctl/metrics/MetricsSnapshot.h"

// libmicrohttpd does the HTTP; this file opens the listening socket itself
// (to say why an address cannot be had) and answers the one path.
namespace cfg::cli {

namespace {

// Scrapers are few. A client that sends a byte a second is never idle
// long enough for the time-out, and at the library's limit it stops
// accepting: such clients could hold every slot for as long as they like.
// So at this many the oldest connection gives way to each new one: a
// scrape, answered within milliseconds, gets in however many hold on.
constexpr std::size_t AdmittedConnections = 64;
// The library's own limit stays above: connections that were told to go
// still count until it has closed them.
constexpr unsigned ConnectionLimit = 2 * AdmittedConnections;
constexpr unsigned ConnectionTimeoutS = 10;  // an idle client does not hold a slot for long

MHD_Result Send(MHD_Connection* connection, unsigned status, const std::string& body, const char* type,
                const char* allow = nullptr) {
  MHD_Response* response =
      MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
  if (!response) return MHD_NO;
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
  if (allow) MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, allow);
  const MHD_Result queued = MHD_queue_response(connection, status, response);
  MHD_destroy_response(response);
  return queued;
}

class MicrohttpdServer : public MetricsServer {
 public:
  MicrohttpdServer(std::function<std::string()> exposition, std::string url)
      : exposition_(std::move(exposition)), url_(std::move(url)) {}
  ~MicrohttpdServer() override {
    if (daemon_) MHD_stop_daemon(daemon_);  // joins its thread, closes the socket
  }
  MicrohttpdServer(const MicrohttpdServer&) = delete;
  MicrohttpdServer& operator=(const MicrohttpdServer&) = delete;

  std::string Url() const override { return url_; }

  bool Start(int socket, bool ipv6, std::string& error) {
    // The server's thread takes none of the stop signals: they go to the
    // monitor's thread, which waits for them.
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGHUP);
    sigaddset(&blocked, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    // Poll or epoll rather than select, which holds no descriptor past 1023.
    daemon_ = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_AUTO | (ipv6 ? MHD_USE_IPv6 : 0), 0,
                               &Admit, this, &Answer, this, MHD_OPTION_LISTEN_SOCKET, socket,
                               MHD_OPTION_CONNECTION_LIMIT, ConnectionLimit, MHD_OPTION_CONNECTION_TIMEOUT,
                               ConnectionTimeoutS, MHD_OPTION_NOTIFY_CONNECTION, &Notify, this, MHD_OPTION_END);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!daemon_) error = "the HTTP server did not start";
    return daemon_ != nullptr;
  }

 private:
  struct Held {
    int fd;
    std::uint64_t order;  // of its acceptance: the oldest has the lowest
  };

  // The connections held open, as the library tells of them. It calls
  // Notify and Admit on its one thread, and tells of a close before it
  // closes the socket: a descriptor in held_ is always the connection's own.
  static void Notify(void* self, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
    auto& server = *static_cast<MicrohttpdServer*>(self);
    if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
      server.held_.erase(connection);
      return;
    }
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info) server.held_[connection] = Held{info->connect_fd, server.accepted_++};
  }

  // A new connection always comes in; at the limit the oldest held one is
  // shut down, and the library closes it as it sees it end.
  static MHD_Result Admit(void* self, const sockaddr*, socklen_t) {
    auto& held = static_cast<MicrohttpdServer*>(self)->held_;
    if (held.size() >= AdmittedConnections) {
      const auto oldest = std::min_element(held.begin(), held.end(), [](const auto& a, const auto& b) {
        return a.second.order < b.second.order;
      });
      shutdown(oldest->second.fd, SHUT_RDWR);
      held.erase(oldest);
    }
    return MHD_YES;
  }

  static MHD_Result Answer(void* self, MHD_Connection* connection, const char* url, const char* method,
                           const char*, const char*, size_t*, void**) {
    if (std::strcmp(url, "/metrics") != 0)
      return Send(connection, MHD_HTTP_NOT_FOUND, "Not found: the metrics are at /metrics\n",
                  "text/plain; charset=utf-8");
    if (std::strcmp(method, MHD_HTTP_METHOD_GET) != 0 && std::strcmp(method, MHD_HTTP_METHOD_HEAD) != 0)
      return Send(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "Only GET and HEAD\n", "text/plain; charset=utf-8",
                  "GET, HEAD");
    return Send(connection, MHD_HTTP_OK, static_cast<MicrohttpdServer*>(self)->exposition_(),
                PrometheusContentType);
  }

  std::function<std::string()> exposition_;
  std::string url_;
  MHD_Daemon* daemon_ = nullptr;
  std::map<MHD_Connection*, Held> held_;  // on the library's thread alone
  std::uint64_t accepted_ = 0;
};

std::string Where(const MetricsAddress& address) {
  const bool ipv6 = address.host.find(':') != std::string::npos;
  return (ipv6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

}  // namespace

std::unique_ptr<MetricsServer> StartMetricsServer(const MetricsAddress& address,
                                                  std::function<std::string()> exposition,
                                                  std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(address.port);
  if (const int result = getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found); result != 0) {
    error = "--metrics " + Where(address) + ": " + gai_strerror(result);
    return nullptr;
  }
  const addrinfo& first = *found;  // a name's first address, as any client would take it
  const int fd = socket(first.ai_family, first.ai_socktype | SOCK_CLOEXEC, first.ai_protocol);
  const bool ipv6 = first.ai_family == AF_INET6;
  const int one = 1;
  if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);  // a restart within TIME_WAIT
  // An IPv6 address means that address: [::] is every IPv6 interface, not IPv4's too.
  if (fd >= 0 && ipv6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
  if (fd < 0 || bind(fd, first.ai_addr, first.ai_addrlen) != 0 || listen(fd, 16) != 0) {
    error = "--metrics " + Where(address) + ": cannot listen there: " + std::strerror(errno);
    if (fd >= 0) close(fd);
    freeaddrinfo(found);
    return nullptr;
  }
  freeaddrinfo(found);

  // The port as bound (port 0 takes a free one), and the host as given.
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  MetricsAddress actual = address;
  actual.port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                           : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  auto server = std::make_unique<MicrohttpdServer>(std::move(exposition), "http://" + Where(actual) + "/metrics");
  if (!server->Start(fd, ipv6, error)) {
    error = "--metrics " + Where(address) + ": " + error;
    close(fd);
    return nullptr;
  }
  return server;
}

}  // namespace cfg::cli
