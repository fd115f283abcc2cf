#include "sensorctl/monitor/MonitorRun.h"

#include <chrono>
#include <memory>
#include <vector>

#include "port/PortWatch.h"
#include "port/StopSignal.h"
#include "sensorctl/cli/Session.h"
#include "sensorctl/core/Notice.h"
#include "sensorctl/core/SensorName.h"
#include "sensorctl/http/HttpCommandLine.h"
#include "sensorctl/http/MetricsAddress.h"
#include "sensorctl/line/LineToModule.h"
#include "sensorctl/monitor/BrokerAvailability.h"
#include "sensorctl/monitor/MonitorLoop.h"
#include "sensorctl/monitor/MonitorObservers.h"
#include "sensorctl/monitor/MonitorOutputs.h"
#include "sensorctl/monitor/PortKeeper.h"
#include "sensorctl/monitor/PortNotices.h"
#include "sensorctl/monitor/ServiceNotifier.h"
#include "sensorctl/monitor/SilenceWatch.h"
#include "sensorctl/mqtt/OpenMqttSink.h"

namespace cfg::monitor {

namespace {

constexpr int WatchedRetryMs = 1000;

void Say(const std::string& line) { core::Notice("monitor", line); }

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
  if (common.format == cli::Format::Influx || served)
    if (core::Outcome named = core::CheckSensorName(name); !named.Ok()) return named;
  if (!options.mqtt.url.empty())
    if (core::Outcome checked = mqtt::CheckMqttOptions(options.mqtt); !checked.Ok()) return checked;
  if (!options.metrics.empty())
    if (const auto address = http::ParseMetricsAddress(options.metrics); !address) return address.Failure();
  return {};
}

namespace {

// With --reconnect a named port need not be there at start; auto needs a
// module that answers, and keeps the port it found.
core::Outcome FindPort(const cli::CommonOptions& common, const MonitorOptions& options, FirstPort& first) {
  first.name = common.port;
  if (options.reconnect && common.port != "auto") return {};
  core::Expected<cli::Session> session = cli::OpenSession(common);
  if (!session) return session.Failure();
  first.name = session->port;
  first.channel = line::LineToModule::Release(std::move(session->line));
  return {};
}

// After the port: a monitor that cannot run leaves nothing at the broker
// (no discovery config of a sensor that never reports).
core::Outcome ConnectBroker(const cli::CommonOptions& common, const MonitorOptions& options, MonitorOutputs& outputs) {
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

void AssembleObservers(const cli::CommonOptions& common, const MonitorOptions& options, const MonitorOutputs& outputs,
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

// The history before every other output: a reading another has is in the file.
std::vector<core::ReadingSink*> SinksInOrder(const MonitorOutputs& outputs) {
  std::vector<core::ReadingSink*> sinks;
  if (outputs.history) sinks.push_back(outputs.history.get());
  sinks.push_back(outputs.lines.get());
  if (outputs.broker) sinks.push_back(outputs.broker.get());
  return sinks;
}

// The run's exit code: a line that could not be written first, since
// nothing after it may claim success; then how the loop ended.
int EndOfRun(const core::Outcome& run, const MonitorOutputs& outputs) {
  if (outputs.lines->Failed()) {
    Say(outputs.lines->Failure());
    return core::OutputFailed;
  }
  if (!run.Ok()) Say(run.message);
  // Readings the history could not write by the end (a disk still full) are
  // not all kept: the run did not do all it was asked (the history said how many).
  if (run.Ok() && outputs.history && outputs.history->Waiting() > 0) return core::HistoryUnavailable;
  return run.code;
}

// Keeps the port and hands each reading on until the run ends.
int KeepPortAndRun(const cli::CommonOptions& common, const MonitorOptions& options, FirstPort& first,
                   MonitorOutputs& outputs, Observers& observers) {
  // Between attempts the monitor sleeps until something changes where the
  // port appears, or a second at most (a change no watch sees: a group
  // joined, a watch that missed); with no watch, a tenth of a second.
  const std::unique_ptr<PortWatch> watch = WatchPort(first.name);
  const int retryMs = watch->Descriptor() >= 0 ? WatchedRetryMs : PortKeeper::DefaultRetryMs;
  PortKeeper keeper(first.name, line::OpenChannel,
                    [&watch](int milliseconds) {
                      watch->Arm();
                      return WaitForStop(milliseconds, watch->Descriptor());
                    },
                    observers.all, retryMs);
  if (first.channel) keeper.Adopt(std::move(first.channel));

  MonitorLoop loop(keeper, common.timing, SinksInOrder(outputs), observers.all);
  StreamSink& lines = *outputs.lines;
  // A line that cannot be written ends the run. Looked at every slice of
  // the loop, as is a SIGHUP: the file is opened again before the next
  // reading, which goes to the new one.
  const core::Outcome run = loop.Run(RunLength(options), options.reconnect, [&lines] {
    if (TakeReopenRequest())
      if (const std::string said = lines.Reopen(); !said.empty()) Say(said);
    return StopRequested() || lines.Failed();
  });
  return EndOfRun(run, outputs);
}

}  // namespace

int RunMonitor(const cli::CommonOptions& common, const MonitorOptions& options) {
  // Settings first, then the port, then the broker: a broker that cannot be
  // used sends nothing to the module. The endpoint goes before the broker,
  // so that no scrape asks a broker that is gone.
  MonitorOutputs outputs;
  FirstPort first;
  core::Outcome step = CheckMonitorSettings(common, options);
  if (common.settingsOnly) {
    *common.settingsOnly = step;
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
