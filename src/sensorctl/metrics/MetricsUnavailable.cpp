#include "sensorctl/metrics/MetricsServer.h"

// The build without libmicrohttpd (the Windows one): --metrics is still
// understood, so that the command line means the same everywhere, but it
// cannot be used.
namespace cfg::cli {

std::unique_ptr<MetricsServer> StartMetricsServer(const MetricsAddress&, std::function<std::string()>,
                                                  std::string& error) {
  error = "--metrics is not available in this build of sensorctl";
  return nullptr;
}

}  // namespace cfg::cli
