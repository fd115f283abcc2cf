#include "sensorctl/monitor/MonitorOutputs.h"

#include <algorithm>
#include <string>

#include "port/StopSignal.h"
#include "sensorctl/core/Notice.h"
#include "sensorctl/history/TimeText.h"
#include "sensorctl/http/HttpCommandLine.h"
#include "sensorctl/http/MetricsAddress.h"
#include "sensorctl/monitor/SilenceWatch.h"

namespace cfg::monitor {

namespace {

void Say(const std::string& line) { core::Notice("monitor", line); }

core::Outcome OpenHistory(const MonitorOptions& options, MonitorOutputs& outputs) {
  if (options.history.path.empty()) return {};
  history::HistoryRetention retention;
  retention.rawMs = history::DurationMs(options.history.keepRaw).value_or(retention.rawMs);
  retention.minutesMs = history::DurationMs(options.history.keepMinutes).value_or(retention.minutesMs);
  auto store = history::HistoryStore::Open(options.history.path, retention, options.expectPeriodSeconds, Say);
  if (!store) return store.Failure();
  outputs.history = store.Take();
  return {};
}

// --output as a FIFO that no one reads yet: waited for, as long as the run
// may last and until a stop, never in an open that nothing ends. Stopped
// meanwhile, the monitor ends as a stop ends it (stopped set).
core::Outcome OpenFileOutput(const cli::CommonOptions& common, const MonitorOptions& options, MonitorOutputs& outputs,
                             bool& stopped) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + RunLength(options);
  bool said = false;
  for (;;) {
    bool noReader = false;
    core::Expected<std::unique_ptr<StreamSink>> opened =
        StreamSink::ToFile(options.output, common.format, options.name, options.utc, &noReader);
    if (opened) {
      outputs.lines = opened.Take();
      if (said) Say("--output " + options.output + ": a reader came, the readings go there");
      return {};
    }
    // A file that cannot be opened at the start is a wrong --output: nothing has run.
    if (!noReader) return core::Outcome::Failure(core::WrongUsage, opened.Failure().message);
    if (!said) Say("--output " + options.output + ": waiting for a reader of the FIFO; nothing is read meanwhile");
    said = true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0)
      return core::Outcome::Failure(core::OutputFailed, "--output " + options.output +
                                                            ": no reader of the FIFO came within --duration; nothing was read");
    if (WaitForStop(static_cast<int>(std::min<long long>(left, 100)))) {
      stopped = true;
      return core::Outcome::Failure(core::Done, "--output " + options.output +
                                                    ": stopped while waiting for a reader of the FIFO; nothing was read");
    }
  }
}

core::Outcome OpenLines(const cli::CommonOptions& common, const MonitorOptions& options, MonitorOutputs& outputs,
                        bool& stopped) {
  if (options.output.empty() || options.output == "-") {
    outputs.lines = StreamSink::ToStandardOutput(*common.standardOutput, common.format, options.name, options.utc);
    return {};
  }
  return OpenFileOutput(common, options, outputs, stopped);
}

core::Outcome OpenHealth(const MonitorOptions& options, MonitorOutputs& outputs) {
  if (options.healthFile.empty()) return {};
  core::Expected<std::unique_ptr<HealthFile>> health =
      HealthFile::Create(options.healthFile, options.expectPeriodSeconds, Say);
  if (!health) return health.Failure();
  outputs.health = health.Take();
  return {};
}

// The page and /metrics, said where they are: the one the user gave first, the other beside it.
core::Outcome OpenEndpoint(const MonitorOptions& options, MonitorOutputs& outputs) {
  std::string option;
  const core::Expected<std::string> served = http::ServedAddress(options.http, options.metrics, option);
  if (!served || served->empty()) return {};
  http::EndpointSettings settings;
  settings.sensor = options.name;
  settings.mqtt = !options.mqtt.url.empty();
  if (options.expectPeriodSeconds > 0)
    settings.silenceAfterMs = 1000LL * SilenceWatch::PeriodsOfSilence * options.expectPeriodSeconds;
  if (outputs.history) {
    outputs.historyRead = std::make_unique<http::HistoryFile>(options.history.path);
    settings.history = outputs.historyRead.get();
  }
  const core::Expected<http::MetricsAddress> address = http::ParseMetricsAddress(*served);
  if (!address) return core::Outcome::Failure(core::MetricsUnavailable, address.Failure().message);
  auto endpoint = http::HttpEndpoint::Start(*address, option, settings);
  if (!endpoint) return endpoint.Failure();
  outputs.metrics = endpoint.Take();
  const std::string page = "page at " + outputs.metrics->Url() + "/";
  const std::string metrics = "metrics at " + outputs.metrics->Url() + "/metrics";
  Say(options.http.empty() ? metrics : page);
  Say(options.http.empty() ? page : metrics);
  return {};
}

}  // namespace

core::Outcome OpenOutputs(const cli::CommonOptions& common, const MonitorOptions& options, MonitorOutputs& outputs,
                          bool& stopped) {
  if (core::Outcome history = OpenHistory(options, outputs); !history.Ok()) return history;
  // Stopped while a FIFO's reader was waited for: the outcome says so, and nothing more is opened.
  if (core::Outcome lines = OpenLines(common, options, outputs, stopped); !outputs.lines) return lines;
  if (core::Outcome health = OpenHealth(options, outputs); !health.Ok()) return health;
  return OpenEndpoint(options, outputs);
}

std::chrono::steady_clock::duration RunLength(const MonitorOptions& options) {
  // No limit is a century: far beyond any run, and no overflow of the clock.
  if (options.durationSeconds <= 0) return std::chrono::hours(24 * 365 * 100);
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(options.durationSeconds));
}

}  // namespace cfg::monitor
