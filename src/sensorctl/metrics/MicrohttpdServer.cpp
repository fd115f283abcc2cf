#include <microhttpd.h>

#include <cstring>
#include <utility>

#include "port/ListeningSocket.h"
#include "port/ThreadSignals.h"
#include "sensorctl/metrics/MetricsServer.h"
#include "sensorctl/metrics/MetricsSnapshot.h"

// libmicrohttpd does the HTTP; this file opens the listening socket itself
// (to say why an address cannot be had) and answers the one path.
namespace cfg::cli {

namespace {

constexpr unsigned ConnectionLimit = 16;    // scrapers are few; a flood of clients is turned away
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

  bool Start(const cfg::ListeningSocket& listening, std::string& error) {
    // The server's thread takes none of the stop signals: they go to the
    // monitor's thread, which waits for them.
    const cfg::StopSignalsKeptFromNewThreads keptFromServer;
    daemon_ = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | (listening.ipv6 ? MHD_USE_IPv6 : 0), 0, nullptr,
                               nullptr, &Answer, this, MHD_OPTION_LISTEN_SOCKET,
                               static_cast<MHD_socket>(listening.handle), MHD_OPTION_CONNECTION_LIMIT,
                               ConnectionLimit, MHD_OPTION_CONNECTION_TIMEOUT, ConnectionTimeoutS, MHD_OPTION_END);
    if (!daemon_) error = "the HTTP server did not start";
    return daemon_ != nullptr;
  }

 private:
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
};

std::string Where(const MetricsAddress& address) {
  const bool ipv6 = address.host.find(':') != std::string::npos;
  return (ipv6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

}  // namespace

std::unique_ptr<MetricsServer> StartMetricsServer(const MetricsAddress& address,
                                                  std::function<std::string()> exposition,
                                                  std::string& error) {
  cfg::ListeningSocket listening;
  if (!cfg::ListenOn(address.host, address.port, listening, error)) {
    error = "--metrics " + Where(address) + ": " + error;
    return nullptr;
  }
  // The port as bound (port 0 takes a free one), and the host as given.
  MetricsAddress actual = address;
  actual.port = listening.port;
  auto server = std::make_unique<MicrohttpdServer>(std::move(exposition), "http://" + Where(actual) + "/metrics");
  if (!server->Start(listening, error)) {
    error = "--metrics " + Where(address) + ": " + error;
    cfg::CloseListening(listening);
    return nullptr;
  }
  return server;
}

}  // namespace cfg::cli
