#include "sensorctl/http/MicrohttpdServer.h"

#include <microhttpd.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

#include "port/ListeningSocket.h"
#include "port/ThreadSignals.h"

// libmicrohttpd does the HTTP; this file opens the listening socket itself
// (to say why an address cannot be had) and hands each request to the site.
namespace cfg::http {

namespace {

// Scrapers and browsers are few. A client that sends a byte a second is never idle
// long enough for the time-out, and at the library's limit it stops
// accepting: such clients could hold every slot for as long as they like.
// So at this many the oldest connection gives way to each new one: a
// scrape, answered within milliseconds, gets in however many hold on.
constexpr std::size_t AdmittedConnections = 64;
// The library's own limit stays above: connections that were told to go
// still count until it has closed them.
constexpr unsigned ConnectionLimit = 2 * AdmittedConnections;
constexpr unsigned ConnectionTimeoutS = 10;  // an idle client does not hold a slot for long

MHD_Result Send(MHD_Connection* connection, const HttpAnswer& answer) {
  MHD_Response* response = MHD_create_response_from_buffer(
      answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
  if (!response) return MHD_NO;
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.type.c_str());
  for (const auto& header : answer.headers)
    MHD_add_response_header(response, header.first.c_str(), header.second.c_str());
  const MHD_Result queued = MHD_queue_response(connection, answer.status, response);
  MHD_destroy_response(response);
  return queued;
}

MHD_Result AddQueryValue(void* query, MHD_ValueKind, const char* key, const char* value) {
  // A key given twice keeps its first value; a key alone has no value.
  if (key) static_cast<std::map<std::string, std::string>*>(query)->emplace(key, value ? value : "");
  return MHD_YES;
}

class MicrohttpdServer : public HttpServer {
 public:
  MicrohttpdServer(std::function<HttpAnswer(const HttpRequest&)> answer, std::string url)
      : answer_(std::move(answer)), url_(std::move(url)) {}
  ~MicrohttpdServer() override {
    if (daemon_) MHD_stop_daemon(daemon_);  // joins its thread, closes the socket
  }
  MicrohttpdServer(const MicrohttpdServer&) = delete;
  MicrohttpdServer& operator=(const MicrohttpdServer&) = delete;

  std::string Url() const override { return url_; }

  // False when the library does not start its server.
  bool Start(const cfg::ListeningSocket& listening) {
    // The server's thread takes none of the stop signals: they go to the
    // monitor's thread, which waits for them.
    const cfg::StopSignalsKeptFromNewThreads keptFromServer;
    // Poll or epoll rather than select, which holds no descriptor past 1023.
    daemon_ = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_AUTO | (listening.ipv6 ? MHD_USE_IPv6 : 0),
                               0, &Admit, this, &Answer, this, MHD_OPTION_LISTEN_SOCKET,
                               static_cast<MHD_socket>(listening.handle), MHD_OPTION_CONNECTION_LIMIT,
                               ConnectionLimit, MHD_OPTION_CONNECTION_TIMEOUT, ConnectionTimeoutS,
                               MHD_OPTION_NOTIFY_CONNECTION, &Notify, this, MHD_OPTION_END);
    return daemon_ != nullptr;
  }

 private:
  struct Held {
    std::intptr_t socket;  // the system's socket (ListeningSocket.h)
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
    if (info) server.held_[connection] = Held{static_cast<std::intptr_t>(info->connect_fd), server.accepted_++};
  }

  // A new connection always comes in; at the limit the oldest held one is
  // shut down, and the library closes it as it sees it end.
  static MHD_Result Admit(void* self, const sockaddr*, socklen_t) {
    auto& held = static_cast<MicrohttpdServer*>(self)->held_;
    if (held.size() >= AdmittedConnections) {
      const auto oldest = std::min_element(held.begin(), held.end(), [](const auto& a, const auto& b) {
        return a.second.order < b.second.order;
      });
      cfg::ShutDownSocket(oldest->second.socket);
      held.erase(oldest);
    }
    return MHD_YES;
  }

  // Called once with the headers and once per piece of a body, which is
  // never read: no request changes anything, and one with a body gets its
  // answer (a 405) before the body is taken.
  static MHD_Result Answer(void* self, MHD_Connection* connection, const char* url, const char* method,
                           const char*, const char*, size_t*, void**) {
    HttpRequest request;
    request.method = method;
    request.path = url;
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &AddQueryValue, &request.query);
    if (const char* host = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST))
      request.host = host;
    return Send(connection, static_cast<MicrohttpdServer*>(self)->answer_(request));
  }

  std::function<HttpAnswer(const HttpRequest&)> answer_;
  std::string url_;
  MHD_Daemon* daemon_ = nullptr;
  std::map<MHD_Connection*, Held> held_;  // on the library's thread alone
  std::uint64_t accepted_ = 0;
};

}  // namespace

core::Expected<std::unique_ptr<HttpServer>> StartHttpServer(const MetricsAddress& address, const std::string& option,
                                                            std::function<HttpAnswer(const HttpRequest&)> answer) {
  const auto refused = [&](const std::string& why) {
    return core::Outcome::Failure(core::MetricsUnavailable, option + " " + Authority(address) + ": " + why);
  };
  cfg::ListeningSocket listening;
  if (std::string error; !cfg::ListenOn(address.host, address.port, listening, error)) return refused(error);
  // The port as bound (port 0 takes a free one), and the host as given.
  MetricsAddress actual = address;
  actual.port = listening.port;
  auto server = std::make_unique<MicrohttpdServer>(std::move(answer), "http://" + Authority(actual));
  if (!server->Start(listening)) {
    cfg::CloseListening(listening);
    return refused("the HTTP server did not start");
  }
  return std::unique_ptr<HttpServer>(std::move(server));
}

}  // namespace cfg::http
