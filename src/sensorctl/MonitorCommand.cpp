#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "protocol/Letters.h"
#include "sensorctl/Commands.h"
#include "sensorctl/readings/ExitCode.h"
#include "sensorctl/ReadingOfReport.h"
#include "sensorctl/Session.h"
#include "sensorctl/StopSignal.h"
#include "sensorctl/StreamSink.h"
#include "sensorctl/mqtt/MqttOptions.h"

namespace cfg::cli {

namespace {

struct MonitorOptions {
  double durationSeconds = 0;  // 0: until Ctrl+C
  std::string output;          // empty or "-": standard output
  bool utc = false;
  MqttOptions mqtt;            // an empty url: no MQTT
};

// Done, or the exit code of the sink that could not be opened.
int OpenSinks(const CommonOptions& common, const MonitorOptions& options,
              std::vector<std::unique_ptr<ReadingSink>>& sinks, std::string& error) {
  if (options.output.empty() || options.output == "-") {
    sinks.push_back(StreamSink::ToStandardOutput(common.format));
  } else if (auto file = StreamSink::ToFile(options.output, common.format, error)) {
    sinks.push_back(std::move(file));
  } else {
    return WrongUsage;
  }
  if (!options.mqtt.url.empty()) {
    auto mqtt = OpenMqttSink(options.mqtt, error);  // null says why in error
    if (!mqtt) return BrokerUnavailable;
    sinks.push_back(std::move(mqtt));
  }
  return Done;
}

int RunMonitor(const CommonOptions& common, const MonitorOptions& options) {
  std::vector<std::unique_ptr<ReadingSink>> sinks;
  std::string error;
  if (const int code = OpenSinks(common, options, sinks, error); code != Done) {
    std::fprintf(stderr, "sensorctl monitor: %s\n", error.c_str());
    return code;
  }
  Session session;
  const Outcome opened = OpenSession(common, session);
  if (!opened.Ok()) {
    std::fprintf(stderr, "sensorctl monitor: %s\n", opened.message.c_str());
    return opened.code;
  }

  CatchStopSignals();
  session.line->OnReport([&](const ReceivedResponse& report) {
    if (report.letter != TemperatureReport[0]) return;  // a DataReport nobody asked for
    const Reading reading = ReadingOfReport(report, options.utc);
    for (auto& sink : sinks) sink->Deliver(reading);
  });
  // No limit is a century: far beyond any run, and no overflow of the clock.
  const auto length = options.durationSeconds > 0
                          ? std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(options.durationSeconds))
                          : std::chrono::steady_clock::duration(std::chrono::hours(24 * 365 * 100));
  if (!session.line->Listen(length, StopRequested)) {
    std::fprintf(stderr, "sensorctl monitor: %s: went away\n", session.port.c_str());
    return PortUnavailable;
  }
  return Done;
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
  AddMqttOptions(*monitor, options->mqtt);
  monitor->callback([&common, &exitCode, options] { exitCode = RunMonitor(common, *options); });
}

}  // namespace cfg::cli
