#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "protocol/PortAccess.h"
#include "protocol/PortWatch.h"
#include "sensorctl/cli/ParameterChecks.h"
#include "sensorctl/cli/Session.h"
#include "sensorctl/cli/StopSignal.h"
#include "sensorctl/metrics/MetricsCommandLine.h"
#include "sensorctl/metrics/MetricsEndpoint.h"
#include "sensorctl/monitor/BrokerAvailability.h"
#include "sensorctl/monitor/MonitorCommand.h"
#include "sensorctl/monitor/MonitorLoop.h"
#include "sensorctl/monitor/MonitorObservers.h"
#include "sensorctl/monitor/PortKeeper.h"
#include "sensorctl/monitor/PortNotices.h"
#include "sensorctl/monitor/ServiceNotifier.h"
#include "sensorctl/monitor/SilenceWatch.h"
#include "sensorctl/monitor/StreamSink.h"
#include "sensorctl/mqtt/MqttOptions.h"
#include "sensorctl/readings/ExitCode.h"
#include "sensorctl/readings/SensorName.h"

namespace cfg::cli {

namespace {

struct MonitorOptions {
  double durationSeconds = 0;  // 0: until Ctrl+C
  std::string output;          // empty or "-": standard output
  bool utc = false;
  // --reconnect: a port that goes away (or is not there at start) is waited
  // for instead of ending the monitor. Under --config it is on unless
  // the file or the command line says otherwise.
  bool reconnect = false;
  int expectPeriodSeconds = 0;  // --expect-period: the sensor's sending period; 0: not watched
  MqttOptions mqtt;            // an empty url: no MQTT
  std::string metrics;         // --metrics HOST:PORT; empty: none
  bool nameGiven = false;      // --name, which labels MQTT, the metrics and line protocol
};

constexpr int WatchedRetryMs = 1000;

void Say(const std::string& line) { std::fprintf(stderr, "sensorctl monitor: %s\n", line.c_str()); }

int Refused(int code, const std::string& message) {
  Say(message);
  return code;
}

// The readings' lines: standard output, or --output. Null with error set
// when the file cannot be opened.
std::unique_ptr<StreamSink> OpenLines(const CommonOptions& common, const MonitorOptions& options,
                                      std::string& error) {
  if (options.output.empty() || options.output == "-")
    return StreamSink::ToStandardOutput(*common.standardOutput, common.format, options.mqtt.name);
  return StreamSink::ToFile(options.output, common.format, options.mqtt.name, error);
}

// The broker, connected, or null with error set.
std::unique_ptr<BrokerSink> OpenBroker(const CommonOptions& common, const MonitorOptions& options,
                                       std::string& error) {
  MqttOptions mqtt = options.mqtt;
  if (options.expectPeriodSeconds > 0)
    mqtt.expireAfterSeconds = SilenceWatch::PeriodsOfSilence * options.expectPeriodSeconds;
  // A named port that is waited for may not be there: "online" once it is open.
  mqtt.portAvailableAtStart = !(options.reconnect && common.port != "auto");
  return OpenMqttSink(mqtt, error);
}

int RunMonitor(const CommonOptions& common, const MonitorOptions& options) {
  std::string error;
  const std::string& name = options.mqtt.name;
  // Given where nothing carries it, a forgotten --mqtt or --metrics would go unnoticed.
  if (options.nameGiven && options.mqtt.url.empty() && options.metrics.empty() && common.format != Format::Influx)
    return Refused(WrongUsage, "--name requires --mqtt, --metrics or --format influx");
  if ((common.format == Format::Influx || !options.metrics.empty()) && !SensorNameProblem(name).empty())
    return Refused(WrongUsage, SensorNameProblem(name));
  std::unique_ptr<StreamSink> lines = OpenLines(common, options, error);
  if (!lines) return Refused(WrongUsage, error);
  const bool mqtt = !options.mqtt.url.empty();
  // Settings first, then the port, then the broker: a monitor that cannot
  // run leaves nothing at the broker (no discovery config of a sensor that
  // never reports), and a broker that cannot be used sends nothing to the
  // module.
  if (mqtt && !CheckMqttOptions(options.mqtt, error)) return Refused(BrokerUnavailable, error);
  // Before the metrics endpoint, so that the endpoint goes first: no scrape
  // asks a broker that is gone.
  std::unique_ptr<BrokerSink> broker;
  // Serving before the port is opened: a scrape says the port is not open,
  // and so it does while --reconnect waits for the port.
  std::unique_ptr<MetricsEndpoint> metrics;
  if (!options.metrics.empty()) {
    metrics = MetricsEndpoint::Start(*ParseMetricsAddress(options.metrics, error), name, mqtt, error);
    if (!metrics) return Refused(MetricsUnavailable, error);
    Say("metrics at " + metrics->Url());
  }

  CatchStopSignals();
  // With --reconnect a named port need not be there at start; auto needs a
  // module that answers, and keeps the port it found.
  std::unique_ptr<WaitableChannel> first;
  std::string port = common.port;
  if (!options.reconnect || common.port == "auto") {
    Session session;
    const Outcome opened = OpenSession(common, session);
    if (!opened.Ok()) return Refused(opened.code, opened.message);
    session.line.reset();
    first = std::move(session.channel);
    port = session.port;
  }
  if (mqtt) {
    broker = OpenBroker(common, options, error);
    if (!broker) return Refused(BrokerUnavailable, error);
    if (metrics) metrics->BrokerOpened(broker.get());
  }

  MonitorObservers observers;
  PortNotices notices(Say);
  observers.Add(notices);
  std::unique_ptr<BrokerAvailability> availability;
  if (broker) {
    availability = std::make_unique<BrokerAvailability>(*broker);
    observers.Add(*availability);
  }
  if (metrics) observers.Add(*metrics);
  std::unique_ptr<SilenceWatch> silence;
  if (options.expectPeriodSeconds > 0) {
    silence = std::make_unique<SilenceWatch>(options.expectPeriodSeconds, Say);
    observers.Add(*silence);
  }
  // Under systemd (Type=notify) or the service control manager: ready
  // (running) at the first PortOpened or PortWaiting, which come once the
  // broker has answered.
  const std::unique_ptr<ServiceManager> manager = ConnectServiceManager(common.service);
  std::unique_ptr<ServiceNotifier> notifier;
  if (manager) {
    notifier = std::make_unique<ServiceNotifier>(*manager, broker.get(), options.mqtt.url);
    observers.Add(*notifier);
  }

  // Between attempts the monitor sleeps until something changes where the
  // port appears, or a second at most (a change no watch sees: a group
  // joined, a watch that missed); with no watch, a tenth of a second.
  const std::unique_ptr<PortWatch> watch = WatchPort(port);
  const int retryMs = watch->Descriptor() >= 0 ? WatchedRetryMs : PortKeeper::DefaultRetryMs;
  PortKeeper keeper(port, OpenPort,
                    [&watch](int milliseconds) {
                      watch->Arm();
                      return WaitForStop(milliseconds, watch->Descriptor());
                    },
                    observers, retryMs);
  if (first) keeper.Adopt(std::move(first));

  std::vector<ReadingSink*> outputs{lines.get()};
  if (broker) outputs.push_back(broker.get());
  MonitorLoop loop(keeper, common.timing, options.utc, outputs, observers);
  // No limit is a century: far beyond any run, and no overflow of the clock.
  const auto length = options.durationSeconds > 0
                          ? std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(options.durationSeconds))
                          : std::chrono::steady_clock::duration(std::chrono::hours(24 * 365 * 100));
  // A line that cannot be written ends the run: nothing after it may claim success.
  const int code = loop.Run(length, options.reconnect, [&] { return StopRequested() || lines->Failed(); }, error);
  if (lines->Failed()) return Refused(OutputFailed, lines->Failure());
  if (code != Done) Say(error);
  return code;
}

}  // namespace

void AddMonitorCommand(CLI::App& app, const CommonOptions& common, int& exitCode) {
  CLI::App* monitor = app.add_subcommand(
      "monitor", "Every temperature report with a time stamp, until --duration or Ctrl+C");
  monitor->footer(ExitCodesHelp);
  auto options = std::make_shared<MonitorOptions>();  // lives as long as the callback
  monitor->add_option("--duration", options->durationSeconds, "S: stop after this long (0: never)")
      // Up to some 30 years: the clock holds that. NaN is no length at all
      // (every comparison with it is false, so a range alone lets it by).
      ->check(CLI::Validator(
                  [](const std::string& text) {
                    double seconds = 0;
                    return CLI::detail::lexical_cast(text, seconds) && std::isnan(seconds)
                               ? std::string("not a number of seconds")
                               : std::string();
                  },
                  "", "not NaN") &
              CLI::Range(0.0, 1.0e9));
  monitor->add_option("--output", options->output,
                      "FILE: append the readings to this file instead of standard output");
  monitor->add_flag("--utc", options->utc, "time stamps in UTC (\"Z\") instead of local time");
  monitor->add_flag("--reconnect,!--no-reconnect", options->reconnect,
                    "a port that goes away, or is not there yet, is waited for and opened again "
                    "as soon as it is back, instead of ending the monitor with exit code 3 (on by "
                    "default under --config; --no-reconnect turns it off)");
  monitor->add_option("--expect-period", options->expectPeriodSeconds,
                      "S: the sensor's sending period; say on standard error when no reading has "
                      "come for three periods, and set Home Assistant's expire_after to that")
      ->check(PeriodCheck());
  AddMqttOptions(*monitor, options->mqtt);
  AddMetricsOption(*monitor, options->metrics);
  const CLI::Option* name = monitor->get_option("--name");
  monitor->callback([&common, &exitCode, options, name] {
    options->nameGiven = name->count() > 0;
    exitCode = RunMonitor(common, *options);
  });
}

}  // namespace cfg::cli
