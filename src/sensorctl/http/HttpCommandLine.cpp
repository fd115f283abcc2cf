/*
 * Declares the two address options, then, once the command line is parsed, reduces their values to
 * the one address to serve.
 */
#include "sensorctl/http/HttpCommandLine.h"

#include <CLI/CLI.hpp>

#include "sensorctl/http/MetricsAddress.h"

namespace cfg::http {

namespace {

// CLI11's check: what is wrong with the address, or nothing.
std::string RefusedAddress(const std::string& text) {
  // CLI11 takes an empty string as a pass and any other as the reason for refusing the value.
  const core::Expected<MetricsAddress> address = ParseMetricsAddress(text);
  return address ? std::string() : address.Failure().message;
}

}  // namespace

// CLI11 writes to http and metrics while parsing, so both must outlive that.
void AddHttpOptions(CLI::App& monitor, std::string& http, std::string& metrics) {
  monitor
      .add_option("--http", http,
                  "Serve the sensor's page at http://HOST:PORT/, with its plot, its API and the Prometheus "
                  "metrics at /metrics (PORT alone: on 127.0.0.1; 0.0.0.0:PORT for every interface)")
      ->type_name("HOST:PORT")
      ->check(RefusedAddress);
  monitor
      .add_option("--metrics", metrics,
                  "Serve Prometheus metrics at http://HOST:PORT/metrics (PORT alone: on 127.0.0.1; "
                  "0.0.0.0:PORT for every interface); the same server as --http")
      ->type_name("HOST:PORT")
      ->check(RefusedAddress);
}

core::Expected<std::string> ServedAddress(const std::string& http, const std::string& metrics, std::string& option) {
  // Set even when neither is given; the empty address returned is what means none.
  option = http.empty() ? "--metrics" : "--http";
  if (http.empty() || metrics.empty()) return http.empty() ? metrics : http;
  const auto a = ParseMetricsAddress(http);
  const auto b = ParseMetricsAddress(metrics);
  if (a && b && a->host == b->host && a->port == b->port) return http;
  return core::Outcome::Failure(core::WrongUsage, "--http " + http + " and --metrics " + metrics +
                                                      " name two addresses of one server (the page and /metrics): "
                                                      "give one of them");
}

}  // namespace cfg::http
