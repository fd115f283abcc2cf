#include <CLI/CLI.hpp>

#include "sensorctl/http/MetricsAddress.h"
#include "sensorctl/http/MetricsCommandLine.h"

namespace cfg::cli {

void AddMetricsOption(CLI::App& monitor, std::string& address) {
  monitor
      .add_option("--metrics", address,
                  "Serve Prometheus metrics at http://HOST:PORT/metrics (PORT alone: on 127.0.0.1; "
                  "0.0.0.0:PORT for every interface)")
      ->type_name("HOST:PORT")
      ->check([](const std::string& text) {
        std::string error;
        return ParseMetricsAddress(text, error) ? std::string() : error;
      });
}

}  // namespace cfg::cli
