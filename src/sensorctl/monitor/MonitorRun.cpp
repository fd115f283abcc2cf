#include "sensorctl/monitor/MonitorRun.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "port/StopSignal.h"
#include "port/PortAccess.h"
#include "port/PortWatch.h"
#include "sensorctl/core/Notice.h"
#include "sensorctl/cli/Session.h"
#include "sensorctl/history/HistoryStore.h"
#include "sensorctl/history/TimeText.h"
#include "sensorctl/http/HistoryFile.h"
#include "sensorctl/http/HttpCommandLine.h"
#include "sensorctl/http/HttpEndpoint.h"
#include "sensorctl/http/MetricsAddress.h"
#include "sensorctl/monitor/BrokerAvailability.h"
#include "sensorctl/monitor/HealthFile.h"
#include "sensorctl/monitor/MonitorLoop.h"
#include "sensorctl/monitor/MonitorObservers.h"
#include "sensorctl/monitor/PortKeeper.h"
#include "sensorctl/monitor/PortNotices.h"
#include "sensorctl/monitor/ServiceNotifier.h"
#include "sensorctl/monitor/SilenceWatch.h"
#include "sensorctl/monitor/StreamSink.h"
#include "sensorctl/mqtt/OpenMqttSink.h"
#include "sensorctl/core/SensorName.h"

namespace cfg::monitor {

namespace {

constexpr int WatchedRetryMs = 1000;

void Say(const std::string& line) { core::Notice("monitor", line); }

// Where the readings go: the lines always, the broker and the endpoint when asked.
struct Outputs {
  std::unique_ptr<history::HistoryStore> history;
  std::unique_ptr<StreamSink> lines;
  std::unique_ptr<mqtt::BrokerSink> broker;
  std::unique_ptr<HealthFile> health;  // how the monitor goes, rather than its readings
  std::unique_ptr<http::HistoryFile> historyRead;  // the same file, read for the page
  std::unique_ptr<http::HttpEndpoint> metrics;  // --http or --metrics: the page and /metrics
};

// Those told how the monitor goes, and the list that tells them all.
struct Observers {
  MonitorObservers all;
  PortNotices notices{Say};
  std::unique_ptr<BrokerAvailability> availability;
  std::unique_ptr<SilenceWatch> silence;
  std::unique_ptr<ServiceManager> manager;
  std::unique_ptr<ServiceNotifier> notifier;
};

// The port before the run: a channel already open (auto, or a named port
// without --reconnect), or only the name that the keeper will open.
struct FirstPort {
  std::string name;
  std::unique_ptr<WaitableChannel> channel;
};

}  // namespace

core::Outcome CheckMonitorSettings(const cli::CommonOptions& common, const MonitorOptions& options) {
  // A port named "" would be waited for as long as the monitor runs.
  if (common.port.empty()) return core::Outcome::Failure(core::WrongUsage, "--port is empty: name the module's device, or auto");
  // With --reconnect no session is opened to say so, so it is said here for
  // every monitor.
  if (core::Outcome one = cli::CheckOnePort(common); !one.Ok()) return one;
  std::string option;
  const core::Expected<std::string> servedAddress = http::ServedAddress(options.http, options.metrics, option);
  if (!servedAddress) return servedAddress.Failure();
  const bool served = !servedAddress->empty();
  // Given where nothing carries it, a forgotten --mqtt or --http would go unnoticed.
  if (options.nameGiven && options.mqtt.url.empty() && !served && common.format != cli::Format::Influx)
    return core::Outcome::Failure(core::WrongUsage, "--name requires --mqtt, --http, --metrics or --format influx");
  const std::string& name = options.name;
  if ((common.format == cli::Format::Influx || served) && !core::SensorNameProblem(name).empty())
    return core::Outcome::Failure(core::WrongUsage, core::SensorNameProblem(name));
  if (!options.mqtt.url.empty())
    if (core::Outcome checked = mqtt::CheckMqttOptions(options.mqtt); !checked.Ok()) return checked;
  if (!options.metrics.empty())
    if (const auto address = http::ParseMetricsAddress(options.metrics); !address) return address.Failure();
  return {};
}

namespace {

std::chrono::steady_clock::duration RunLength(const MonitorOptions& options);

// --output as a FIFO that no one reads yet: waited for, as long as the run
// may last and until a stop, never in an open that nothing ends. Stopped
// meanwhile, the monitor ends as a stop ends it (stopped set).
core::Outcome OpenFileOutput(const cli::CommonOptions& common, const MonitorOptions& options, Outputs& outputs,
                       bool& stopped) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + RunLength(options);
  bool said = false;
  for (;;) {
    std::string error;
    bool noReader = false;
    outputs.lines = StreamSink::ToFile(options.output, common.format, options.name, options.utc, error, &noReader);
    if (outputs.lines) {
      if (said) Say("--output " + options.output + ": a reader came, the readings go there");
      return {};
    }
    if (!noReader) return core::Outcome::Failure(core::WrongUsage, error);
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

// The lines, and the metrics endpoint before the port is opened: a scrape
// says the port is not open, and so it does while --reconnect waits.
core::Outcome OpenOutputs(const cli::CommonOptions& common, const MonitorOptions& options, Outputs& outputs, bool& stopped) {
  std::string error;
  // The history first: a file refused leaves nothing written anywhere.
  if (!options.history.path.empty()) {
    history::HistoryRetention retention;
    retention.rawMs = history::DurationMs(options.history.keepRaw).value_or(retention.rawMs);
    retention.minutesMs = history::DurationMs(options.history.keepMinutes).value_or(retention.minutesMs);
    auto store = history::HistoryStore::Open(options.history.path, retention, options.expectPeriodSeconds, Say);
    if (!store) return store.Failure();
    outputs.history = store.Take();
  }
  const std::string& name = options.name;
  if (options.output.empty() || options.output == "-") {
    outputs.lines = StreamSink::ToStandardOutput(*common.standardOutput, common.format, name, options.utc);
  } else if (const core::Outcome opened = OpenFileOutput(common, options, outputs, stopped); !outputs.lines) {
    return opened;
  }
  if (!options.healthFile.empty()) {
    outputs.health = HealthFile::Create(options.healthFile, options.expectPeriodSeconds, Say, error);
    if (!outputs.health) return core::Outcome::Failure(core::WrongUsage, error);
  }
  std::string option;
  const core::Expected<std::string> served = http::ServedAddress(options.http, options.metrics, option);
  if (!served || served->empty()) return {};
  http::EndpointSettings settings;
  settings.sensor = name;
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
  // The one the user gave first, the other beside it.
  const std::string page = "page at " + outputs.metrics->Url() + "/";
  const std::string metrics = "metrics at " + outputs.metrics->Url() + "/metrics";
  Say(options.http.empty() ? metrics : page);
  Say(options.http.empty() ? page : metrics);
  return {};
}

// With --reconnect a named port need not be there at start; auto needs a
// module that answers, and keeps the port it found.
core::Outcome FindPort(const cli::CommonOptions& common, const MonitorOptions& options, FirstPort& first) {
  first.name = common.port;
  if (options.reconnect && common.port != "auto") return {};
  cli::Session session;
  const core::Outcome opened = cli::OpenSession(common, session);
  if (!opened.Ok()) return opened;
  first.name = session.port;
  first.channel = line::LineToModule::Release(std::move(session.line));
  return {};
}

// After the port: a monitor that cannot run leaves nothing at the broker
// (no discovery config of a sensor that never reports).
core::Outcome ConnectBroker(const cli::CommonOptions& common, const MonitorOptions& options, Outputs& outputs) {
  if (options.mqtt.url.empty()) return {};
  mqtt::MqttOptions mqtt = options.mqtt;
  if (options.expectPeriodSeconds > 0)
    mqtt.expireAfterSeconds = SilenceWatch::PeriodsOfSilence * options.expectPeriodSeconds;
  // A named port that is waited for may not be there: "online" once it is open.
  mqtt.portAvailableAtStart = !(options.reconnect && common.port != "auto");
  mqtt.utc = options.utc;
  auto broker = mqtt::OpenMqttSink(mqtt);
  if (!broker) return broker.Failure();
  outputs.broker = broker.Take();
  if (outputs.metrics) outputs.metrics->BrokerOpened(outputs.broker.get());
  return {};
}

void AssembleObservers(const cli::CommonOptions& common, const MonitorOptions& options, const Outputs& outputs,
                       Observers& observers) {
  observers.all.Add(observers.notices);
  if (outputs.history) observers.all.Add(*outputs.history);
  if (outputs.broker) {
    observers.availability = std::make_unique<BrokerAvailability>(*outputs.broker);
    observers.all.Add(*observers.availability);
  }
  if (outputs.metrics) observers.all.Add(*outputs.metrics);
  if (outputs.health) observers.all.Add(*outputs.health);
  if (options.expectPeriodSeconds > 0) {
    observers.silence = std::make_unique<SilenceWatch>(options.expectPeriodSeconds, Say);
    observers.all.Add(*observers.silence);
  }
  // Under systemd (Type=notify) or the service control manager: ready
  // (running) at the first PortOpened or PortWaiting, which come once the
  // broker has answered.
  observers.manager = ConnectServiceManager(common.service);
  if (observers.manager) {
    observers.notifier =
        std::make_unique<ServiceNotifier>(*observers.manager, outputs.broker.get(), options.mqtt.url, options.utc);
    observers.all.Add(*observers.notifier);
  }
}

std::chrono::steady_clock::duration RunLength(const MonitorOptions& options) {
  // No limit is a century: far beyond any run, and no overflow of the clock.
  if (options.durationSeconds <= 0) return std::chrono::hours(24 * 365 * 100);
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(options.durationSeconds));
}

// Keeps the port and hands each reading on until the run ends.
int KeepPortAndRun(const cli::CommonOptions& common, const MonitorOptions& options, FirstPort& first,
                   Outputs& outputs, Observers& observers) {
  // Between attempts the monitor sleeps until something changes where the
  // port appears, or a second at most (a change no watch sees: a group
  // joined, a watch that missed); with no watch, a tenth of a second.
  const std::unique_ptr<PortWatch> watch = WatchPort(first.name);
  const int retryMs = watch->Descriptor() >= 0 ? WatchedRetryMs : PortKeeper::DefaultRetryMs;
  PortKeeper keeper(first.name, OpenPort,
                    [&watch](int milliseconds) {
                      watch->Arm();
                      return WaitForStop(milliseconds, watch->Descriptor());
                    },
                    observers.all, retryMs);
  if (first.channel) keeper.Adopt(std::move(first.channel));

  // The history before every other output: a reading another has is in the file.
  std::vector<core::ReadingSink*> sinks;
  if (outputs.history) sinks.push_back(outputs.history.get());
  sinks.push_back(outputs.lines.get());
  if (outputs.broker) sinks.push_back(outputs.broker.get());
  MonitorLoop loop(keeper, common.timing, sinks, observers.all);
  StreamSink& lines = *outputs.lines;
  std::string error;
  // A line that cannot be written ends the run: nothing after it may claim
  // success. Looked at every slice of the loop, as is a SIGHUP: the file is
  // opened again before the next reading, which goes to the new one.
  const int code = loop.Run(RunLength(options), options.reconnect,
                            [&lines] {
                              if (TakeReopenRequest())
                                if (const std::string said = lines.Reopen(); !said.empty()) Say(said);
                              return StopRequested() || lines.Failed();
                            },
                            error);
  if (lines.Failed()) {
    Say(lines.Failure());
    return core::OutputFailed;
  }
  if (code != core::Done) Say(error);
  // Readings the history could not write by the end (a disk still full) are
  // not all kept: the run did not do all it was asked (the history said how many).
  if (code == core::Done && outputs.history && outputs.history->Waiting() > 0) return core::HistoryUnavailable;
  return code;
}

}  // namespace

int RunMonitor(const cli::CommonOptions& common, const MonitorOptions& options) {
  // Settings first, then the port, then the broker: a broker that cannot be
  // used sends nothing to the module. The endpoint goes before the broker,
  // so that no scrape asks a broker that is gone.
  Outputs outputs;
  FirstPort first;
  core::Outcome step = CheckMonitorSettings(common, options);
  if (common.settingsOnly) {
    *common.settingsOnly = step.message;
    return step.code;
  }
  // Caught before the outputs: a FIFO's reader is waited for until a stop.
  if (step.Ok()) CatchStopSignals();
  bool stopped = false;
  if (step.Ok()) step = OpenOutputs(common, options, outputs, stopped);
  if (step.Ok() && !stopped) step = FindPort(common, options, first);
  if (step.Ok() && !stopped) step = ConnectBroker(common, options, outputs);
  if (!step.Ok() || stopped) {
    Say(step.message);
    return step.code;
  }
  Observers observers;
  AssembleObservers(common, options, outputs, observers);
  return KeepPortAndRun(common, options, first, outputs, observers);
}

}  // namespace cfg::monitor
