#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "sensorctl/BrokerAvailability.h"
#include "sensorctl/Commands.h"
#include "sensorctl/readings/ExitCode.h"
#include "sensorctl/MonitorLoop.h"
#include "sensorctl/MonitorObservers.h"
#include "sensorctl/ParameterChecks.h"
#include "protocol/PortAccess.h"
#include "protocol/PortWatch.h"
#include "sensorctl/PortKeeper.h"
#include "sensorctl/PortNotices.h"
#include "sensorctl/Session.h"
#include "sensorctl/SilenceWatch.h"
#include "sensorctl/StopSignal.h"
#include "sensorctl/StreamSink.h"
#include "sensorctl/mqtt/MqttOptions.h"

namespace cfg::cli {

namespace {

struct MonitorOptions {
  double durationSeconds = 0;  // 0: until Ctrl+C
  std::string output;          // empty or "-": standard output
  bool utc = false;
  // --reconnect: a port that goes away (or is not there at start) is waited
  // for instead of ending the monitor. A configuration file may turn it on
  // by default.
  bool reconnect = false;
  int expectPeriodSeconds = 0;  // --expect-period: the sensor's sending period; 0: not watched
  MqttOptions mqtt;            // an empty url: no MQTT
};

constexpr int WatchedRetryMs = 1000;

void Say(const std::string& line) { std::fprintf(stderr, "sensorctl monitor: %s\n", line.c_str()); }

// Done, or the exit code of the sink that could not be opened.
int OpenSinks(const CommonOptions& common, const MonitorOptions& options,
              std::vector<std::unique_ptr<ReadingSink>>& sinks, BrokerSink*& broker,
              std::string& error) {
  if (options.output.empty() || options.output == "-") {
    sinks.push_back(StreamSink::ToStandardOutput(common.format));
  } else if (auto file = StreamSink::ToFile(options.output, common.format, error)) {
    sinks.push_back(std::move(file));
  } else {
    return WrongUsage;
  }
  if (!options.mqtt.url.empty()) {
    MqttOptions mqtt = options.mqtt;
    if (options.expectPeriodSeconds > 0)
      mqtt.expireAfterSeconds = SilenceWatch::PeriodsOfSilence * options.expectPeriodSeconds;
    // A named port that is waited for may not be there: "online" once it is open.
    mqtt.portAvailableAtStart = !(options.reconnect && common.port != "auto");
    auto opened = OpenMqttSink(mqtt, error);  // null says why in error
    if (!opened) return BrokerUnavailable;
    broker = opened.get();
    sinks.push_back(std::move(opened));
  }
  return Done;
}

int RunMonitor(const CommonOptions& common, const MonitorOptions& options) {
  std::vector<std::unique_ptr<ReadingSink>> sinks;
  BrokerSink* broker = nullptr;
  std::string error;
  if (const int code = OpenSinks(common, options, sinks, broker, error); code != Done) {
    Say(error);
    return code;
  }

  MonitorObservers observers;
  PortNotices notices(Say);
  observers.Add(notices);
  std::unique_ptr<BrokerAvailability> availability;
  if (broker) {
    availability = std::make_unique<BrokerAvailability>(*broker);
    observers.Add(*availability);
  }
  std::unique_ptr<SilenceWatch> silence;
  if (options.expectPeriodSeconds > 0) {
    silence = std::make_unique<SilenceWatch>(options.expectPeriodSeconds, Say);
    observers.Add(*silence);
  }

  CatchStopSignals();
  // With --reconnect a named port need not be there at start; auto needs a
  // module that answers, and keeps the port it found.
  std::unique_ptr<WaitableChannel> first;
  std::string port = common.port;
  if (!options.reconnect || common.port == "auto") {
    Session session;
    const Outcome opened = OpenSession(common, session);
    if (!opened.Ok()) {
      Say(opened.message);
      return opened.code;
    }
    session.line.reset();
    first = std::move(session.channel);
    port = session.port;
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

  std::vector<ReadingSink*> outputs;
  for (auto& sink : sinks) outputs.push_back(sink.get());
  MonitorLoop loop(keeper, common.timing, options.utc, outputs, observers);
  // No limit is a century: far beyond any run, and no overflow of the clock.
  const auto length = options.durationSeconds > 0
                          ? std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(options.durationSeconds))
                          : std::chrono::steady_clock::duration(std::chrono::hours(24 * 365 * 100));
  const int code = loop.Run(length, options.reconnect, StopRequested, error);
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
      ->check(CLI::Range(0.0, 1.0e9));  // up to some 30 years: the clock holds that
  monitor->add_option("--output", options->output,
                      "FILE: append the readings to this file instead of standard output");
  monitor->add_flag("--utc", options->utc, "time stamps in UTC (\"Z\") instead of local time");
  monitor->add_flag("--reconnect", options->reconnect,
                    "a port that goes away, or is not there yet, is waited for and opened again "
                    "as soon as it is back, instead of ending the monitor with exit code 3");
  monitor->add_option("--expect-period", options->expectPeriodSeconds,
                      "S: the sensor's sending period; say on standard error when no reading has "
                      "come for three periods, and set Home Assistant's expire_after to that")
      ->check(PeriodCheck());
  AddMqttOptions(*monitor, options->mqtt);
  monitor->callback([&common, &exitCode, options] { exitCode = RunMonitor(common, *options); });
}

}  // namespace cfg::cli
