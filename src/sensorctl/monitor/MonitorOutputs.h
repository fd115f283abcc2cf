#pragma once

#include <chrono>
#include <memory>

#include "sensorctl/cli/CommonOptions.h"
#include "sensorctl/core/Outcome.h"
#include "sensorctl/history/HistoryStore.h"
#include "sensorctl/http/HistoryFile.h"
#include "sensorctl/http/HttpEndpoint.h"
#include "sensorctl/monitor/HealthFile.h"
#include "sensorctl/monitor/MonitorOptions.h"
#include "sensorctl/monitor/StreamSink.h"
#include "sensorctl/mqtt/MqttSink.h"

namespace cfg::monitor {

// Where the readings go: the lines always, the broker and the endpoint when asked.
struct MonitorOutputs {
  std::unique_ptr<history::HistoryStore> history;
  std::unique_ptr<StreamSink> lines;
  std::unique_ptr<mqtt::BrokerSink> broker;
  std::unique_ptr<HealthFile> health;  // how the monitor goes, rather than its readings
  std::unique_ptr<http::HistoryFile> historyRead;  // the same file, read for the page
  std::unique_ptr<http::HttpEndpoint> metrics;  // --http or --metrics: the page and /metrics
};

// The outputs a monitor opens before its port: the history first (a file
// refused leaves nothing written anywhere), the lines, the health file, and
// the metrics endpoint, so that a scrape says the port is not open, and so
// it does while --reconnect waits. An --output FIFO that no one reads yet is
// waited for; stopped meanwhile, the monitor ends as a stop ends it
// (stopped set, with what to say).
core::Outcome OpenOutputs(const cli::CommonOptions& common, const MonitorOptions& options, MonitorOutputs& outputs,
                          bool& stopped);

// How long the monitor runs: --duration, or without it a century (far
// beyond any run, and no overflow of the clock).
std::chrono::steady_clock::duration RunLength(const MonitorOptions& options);

}  // namespace cfg::monitor
