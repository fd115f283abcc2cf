#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "core/Letters.h"
#include "sensorctl/Commands.h"
#include "sensorctl/ExitCode.h"
#include "sensorctl/ReadingOfReport.h"
#include "sensorctl/Session.h"
#include "sensorctl/StopSignal.h"
#include "sensorctl/StreamSink.h"
#include "sensorctl/mqtt/MqttSink.h"

namespace cfg::cli {

namespace {

// Opens a sink when monitor starts: null with an error when it cannot be
// opened, null without one when its options do not ask for it.
using SinkOpener = std::function<std::unique_ptr<ReadingSink>(std::string& error)>;

// A sink opened with options of its own, and the exit code when it cannot be.
struct MoreSink {
  SinkOpener open;
  int failureCode;
};

struct MonitorOptions {
  double durationSeconds = 0;  // 0: until Ctrl+C
  std::string output;          // empty or "-": standard output
  bool utc = false;
  std::vector<MoreSink> moreSinks;
};

// One more kind of sink with options of its own (a broker, say): its options
// join the monitor command and it opens with them when monitor starts.
// Adding one is its header and one call in AddMonitorCommand.
template <typename SinkOptions>
void AddSink(CLI::App& monitor, MonitorOptions& options,
             void (*addOptions)(CLI::App&, SinkOptions&),
             std::function<std::unique_ptr<ReadingSink>(const SinkOptions&, std::string&)> open,
             int failureCode) {
  auto sinkOptions = std::make_shared<SinkOptions>();
  addOptions(monitor, *sinkOptions);
  options.moreSinks.push_back(
      {[sinkOptions, open](std::string& error) { return open(*sinkOptions, error); },
       failureCode});
}

// --mqtt URL asks for the broker; without it there is no MQTT sink.
std::unique_ptr<ReadingSink> OpenMqttSinkIfAsked(const MqttOptions& options, std::string& error) {
  if (options.url.empty()) return nullptr;
  return OpenMqttSink(options, error);
}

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
  for (const auto& more : options.moreSinks) {
    if (auto sink = more.open(error)) {
      sinks.push_back(std::move(sink));
    } else if (!error.empty()) {
      return more.failureCode;
    }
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
  session.line->OnReport([&](const Response& report) {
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
  AddSink<MqttOptions>(*monitor, *options, AddMqttOptions, OpenMqttSinkIfAsked, BrokerUnavailable);
  monitor->callback([&common, &exitCode, options] { exitCode = RunMonitor(common, *options); });
}

}  // namespace cfg::cli
