#include "sensorctl/monitor/MonitorCommand.h"

#include <cmath>
#include <memory>
#include <string>

#include "sensorctl/cli/ParameterChecks.h"
#include "sensorctl/cli/SensorNameOption.h"
#include "sensorctl/core/ExitCode.h"
#include "sensorctl/core/SensorName.h"
#include "sensorctl/history/HistoryOptions.h"
#include "sensorctl/http/HttpCommandLine.h"
#include "sensorctl/monitor/HealthCommand.h"
#include "sensorctl/monitor/MonitorOptions.h"
#include "sensorctl/monitor/MonitorRun.h"
#include "sensorctl/mqtt/MqttCommandLine.h"

namespace cfg::monitor {

namespace {

// Up to some 30 years: the clock holds that. NaN is no length at all
// (every comparison with it is false, so a range alone lets it by).
CLI::Validator DurationCheck() {
  return CLI::Validator(
             [](const std::string& text) {
               double seconds = 0;
               return CLI::detail::lexical_cast(text, seconds) && std::isnan(seconds)
                          ? std::string("not a number of seconds")
                          : std::string();
             },
             "", "not NaN") &
         CLI::Range(0.0, 1.0e9);
}

}  // namespace

void AddMonitorCommand(CLI::App& app, const cli::CommonOptions& common, cli::CommandTable& commands) {
  CLI::App* monitor = app.add_subcommand(
      "monitor", "Every temperature report with a time stamp, until --duration or Ctrl+C");
  monitor->footer(core::ExitCodesHelp);
  auto options = std::make_shared<MonitorOptions>();  // lives as long as the callback
  monitor->add_option("--duration", options->durationSeconds, "S: stop after this long (0: never)")
      ->check(DurationCheck());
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
      ->check(cli::PeriodCheck());
  cli::AddSensorNameOption(*monitor, options->name);
  mqtt::AddMqttOptions(*monitor, options->mqtt);
  http::AddHttpOptions(*monitor, options->http, options->metrics);
  AddHealthFileOption(*monitor, options->healthFile,
                      "FILE: keep this file saying whether the monitor is healthy, for sensorctl health (a "
                      "container's health check); unhealthy when the port has been away for 30 s or, with "
                      "--expect-period, no reading has come for three periods");
  history::AddHistoryOptions(*monitor, options->history);
  const CLI::Option* name = monitor->get_option("--name");
  commands.Add(monitor, [&common, options, name] {
    options->nameGiven = name->count() > 0;
    options->mqtt.name = options->name;
    return RunMonitor(common, *options);
  });
}

}  // namespace cfg::monitor
