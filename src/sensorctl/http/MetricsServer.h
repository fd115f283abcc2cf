#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sensorctl/http/MetricsAddress.h"

namespace cfg::cli {

// An HTTP server on threads of its own that answers GET /metrics with
// what `exposition` gives at that moment (called on the server's thread),
// any other path with 404 and any other method on /metrics with 405.
// Stopped by its destructor.
class MetricsServer {
 public:
  virtual ~MetricsServer() = default;
  // Where it listens, as a scraper names it: http://127.0.0.1:9100/metrics.
  virtual std::string Url() const = 0;
};

// Listening on `address`, or null with error set: the address does not
// resolve or cannot be listened on (in use, not this machine's), or the
// HTTP server does not start.
std::unique_ptr<MetricsServer> StartMetricsServer(const MetricsAddress& address,
                                                  std::function<std::string()> exposition,
                                                  std::string& error);

}  // namespace cfg::cli
