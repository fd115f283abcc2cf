#include <CLI/CLI.hpp>

#include "sensorctl/http/HttpCommandLine.h"
#include "sensorctl/http/MetricsAddress.h"

namespace cfg::http {

namespace {

std::string AddressProblem(const std::string& text) {
  std::string error;
  return ParseMetricsAddress(text, error) ? std::string() : error;
}

}  // namespace

void AddHttpOptions(CLI::App& monitor, std::string& http, std::string& metrics) {
  monitor
      .add_option("--http", http,
                  "Serve the sensor's page at http://HOST:PORT/, with its plot, its API and the Prometheus "
                  "metrics at /metrics (PORT alone: on 127.0.0.1; 0.0.0.0:PORT for every interface)")
      ->type_name("HOST:PORT")
      ->check(AddressProblem);
  monitor
      .add_option("--metrics", metrics,
                  "Serve Prometheus metrics at http://HOST:PORT/metrics (PORT alone: on 127.0.0.1; "
                  "0.0.0.0:PORT for every interface); the same server as --http")
      ->type_name("HOST:PORT")
      ->check(AddressProblem);
}

std::string ServedAddress(const std::string& http, const std::string& metrics, std::string& option,
                          std::string& error) {
  option = http.empty() ? "--metrics" : "--http";
  if (http.empty() || metrics.empty()) return http.empty() ? metrics : http;
  std::string ignored;
  const auto a = ParseMetricsAddress(http, ignored);
  const auto b = ParseMetricsAddress(metrics, ignored);
  if (a && b && a->host == b->host && a->port == b->port) return http;
  error = "--http " + http + " and --metrics " + metrics +
          " name two addresses of one server (the page and /metrics): give one of them";
  return {};
}

}  // namespace cfg::http
