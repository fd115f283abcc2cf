#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "sensorctl/http/HistorySource.h"
#include "sensorctl/http/HttpServer.h"
#include "sensorctl/http/LiveState.h"

namespace cfg::http {

// What the gateway's HTTP server answers, every path read-only:
//   /                  the page: the temperature, the state, the plot
//   /page.js, ...      its script, style and chart library, built in
//   /metrics           the Prometheus exposition
//   /api/state         the monitor's state now, as JSON
//   /api/readings      ?since=&until=&points=N: the readings kept, or
//                      buckets when the range holds more than N, with gaps
//   /readings.csv      ?since=&until=[&every=]: the same as CSV
// GET and HEAD alone (405 for any other method), 404 for any other path.
class GatewaySite {
 public:
  // history: null when no history is kept (its paths say so with a 404).
  GatewaySite(const LiveState& state, const HistorySource* history,
              std::function<std::int64_t()> nowMs = SystemNowMs);

  HttpAnswer Answer(const HttpRequest& request) const;

  // Served on this machine alone: the page and its API answer a request
  // only when it names this machine (localhost, 127.x.x.x, [::1]), so that
  // a web site whose name is made to point at 127.0.0.1 (DNS rebinding)
  // cannot read them from a browser here. /metrics answers as it always did.
  void AnswerLoopbackNamesOnly() { loopbackNamesOnly_ = true; }

  // Whether an address to listen on is this machine's alone.
  static bool IsLoopback(const std::string& host);

  static std::int64_t SystemNowMs();

  // The most points /api/readings gives, whatever it is asked for.
  static constexpr std::size_t MostPoints = 20000;
  // /readings.csv gives the readings themselves up to this many; a range
  // that holds more gives buckets.
  static constexpr std::size_t MostCsvRows = 1000000;

 private:
  HttpAnswer Page() const;
  HttpAnswer State() const;
  HttpAnswer Readings(const HttpRequest& request) const;
  HttpAnswer Csv(const HttpRequest& request) const;

  const LiveState& state_;
  const HistorySource* history_;
  std::function<std::int64_t()> nowMs_;
  bool loopbackNamesOnly_ = false;
};

}  // namespace cfg::http
