#include <chrono>
#include <cmath>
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

// The readings' lines: standard output, or --output. Null with error set
// when the file cannot be opened.
std::unique_ptr<StreamSink> OpenLines(const CommonOptions& common, const MonitorOptions& options,
                                      std::string& error) {
  if (options.output.empty() || options.output == "-")
    return StreamSink::ToStandardOutput(*common.standardOutput, common.format);
  return StreamSink::ToFile(options.output, common.format, error);
}

int Refused(int code, const std::string& message) {
  std::fprintf(stderr, "sensorctl monitor: %s\n", message.c_str());
  return code;
}

int RunMonitor(const CommonOptions& common, const MonitorOptions& options) {
  std::string error;
  std::unique_ptr<StreamSink> lines = OpenLines(common, options, error);
  if (!lines) return Refused(WrongUsage, error);
  const bool mqtt = !options.mqtt.url.empty();
  // Settings first, then the port, then the broker: a monitor that cannot
  // run leaves nothing at the broker (no discovery config of a sensor that
  // never reports), and a broker that cannot be used sends nothing to the
  // module.
  if (mqtt && !CheckMqttOptions(options.mqtt, error)) return Refused(BrokerUnavailable, error);
  Session session;
  const Outcome opened = OpenSession(common, session);
  if (!opened.Ok()) return Refused(opened.code, opened.message);
  std::vector<std::unique_ptr<ReadingSink>> sinks;
  if (mqtt) {
    auto broker = OpenMqttSink(options.mqtt, error);  // null says why in error
    if (!broker) return Refused(BrokerUnavailable, error);
    sinks.push_back(std::move(broker));
  }

  CatchStopSignals();
  session.line->OnReport([&](const ReceivedResponse& report) {
    if (report.letter != TemperatureReport[0]) return;  // a DataReport nobody asked for
    if (lines->Failed()) return;  // the run ends at the next look
    const Reading reading = ReadingOfReport(report, options.utc);
    lines->Deliver(reading);
    for (auto& sink : sinks) sink->Deliver(reading);
  });
  // No limit is a century: far beyond any run, and no overflow of the clock.
  const auto length = options.durationSeconds > 0
                          ? std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(options.durationSeconds))
                          : std::chrono::steady_clock::duration(std::chrono::hours(24 * 365 * 100));
  const bool listened = session.line->Listen(length, [&] { return StopRequested() || lines->Failed(); });
  if (lines->Failed()) return Refused(OutputFailed, lines->Failure());
  if (!listened) return Refused(PortUnavailable, session.port + ": went away");
  return Done;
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
  AddMqttOptions(*monitor, options->mqtt);
  monitor->callback([&common, &exitCode, options] { exitCode = RunMonitor(common, *options); });
}

}  // namespace cfg::cli
