#include "sensorctl/commands/HistoryCommand.h"

#include <chrono>
#include <memory>
#include <string>

#include "sensorctl/core/ExitCode.h"
#include "sensorctl/core/Notice.h"
#include "sensorctl/core/SensorName.h"  // DefaultSensorName
#include "sensorctl/formats/Timestamp.h"
#include "sensorctl/history/HistoryLines.h"
#include "sensorctl/history/HistoryQuery.h"
#include "sensorctl/history/TimeText.h"

namespace cfg::commands {

namespace {

struct HistoryCommandOptions {
  std::string path;
  std::string since = "24h";
  std::string until = "now";
  std::string every;
  std::string name = core::DefaultSensorName;
  bool utc = false;
};

CLI::Validator TimeCheck() {
  return CLI::Validator(
      [](const std::string& text) {
        const auto instant = history::InstantMs(text, 0);
        return instant ? std::string() : instant.Failure().message;
      },
      "");
}

void Fail(const std::string& message) { core::Notice("history", message); }

history::HistoryFormat FormatOf(cli::Format format) {
  switch (format) {
    case cli::Format::Csv: return history::HistoryFormat::Csv;
    case cli::Format::Json: return history::HistoryFormat::Json;
    case cli::Format::Influx: return history::HistoryFormat::Influx;
    case cli::Format::Text: break;
  }
  return history::HistoryFormat::Text;
}

int RunHistory(const cli::CommonOptions& common, const HistoryCommandOptions& options, const std::string& path) {
  if (path.empty()) {
    Fail("which history? --history FILE, or --config FILE whose [monitor] names one (history = FILE)");
    return core::WrongUsage;
  }
  const std::int64_t now = formats::UnixMillis(std::chrono::system_clock::now());
  const auto since = history::InstantMs(options.since, now);
  const auto until = history::InstantMs(options.until, now);
  if (!since || !until) {
    Fail((until ? since : until).Failure().message);
    return core::WrongUsage;
  }
  if (*until <= *since) {
    Fail("--until (" + options.until + ") is not after --since (" + options.since + ")");
    return core::WrongUsage;
  }
  const auto opened = history::HistoryReader::Open(path);
  if (!opened) {
    Fail(opened.Failure().message);
    return core::HistoryUnavailable;
  }
  const std::unique_ptr<history::HistoryReader>& reader = *opened;
  const history::HistoryRange range{*since, *until};
  const history::HistorySeries series =
      options.every.empty() ? reader->Raw(range) : reader->Buckets(range, *history::DurationMs(options.every));
  cli::LineOutput& out = *common.standardOutput;
  history::WriteHistoryLines(series, FormatOf(common.format), options.utc, options.name,
                    [&out](const std::string& line) { out.Write(line); });
  if (out.Failed()) {
    Fail(out.Failure());
    return core::OutputFailed;
  }
  if (!series.error.empty()) {
    Fail(series.error);
    return core::HistoryUnavailable;
  }
  return core::Done;
}

// The history and the name of its readings: the options given, or without
// --history the monitor's file as the configuration names it, and its --name.
std::string HistoryPathOf(const CLI::App& app, HistoryCommandOptions& options) {
  if (!options.path.empty()) return options.path;
  std::string path;
  const CLI::App* monitor = app.get_subcommand("monitor");
  if (const CLI::Option* file = monitor->get_option_no_throw("--history"); file && file->count() > 0)
    path = file->as<std::string>();
  if (const CLI::Option* name = monitor->get_option_no_throw("--name");
      name && name->count() > 0 && options.name == core::DefaultSensorName)
    options.name = name->as<std::string>();
  return path;
}

void AddHistoryCommandOptions(CLI::App& history, HistoryCommandOptions& options) {
  history
      .add_option("--history", options.path,
                  "the history to read (by default the one that --config names under [monitor])")
      ->type_name("FILE");
  history
      .add_option("--since", options.since,
                  "from this time: a length back from now (24h, the default; 30s, 10m, 7d, 2w), an ISO "
                  "date or time (2027-01-02, 2027-01-02T08:30, with Z or +01:00 for other than local time)")
      ->type_name("TIME")
      ->check(TimeCheck());
  history.add_option("--until", options.until, "up to this time, in the same forms (now, the default)")
      ->type_name("TIME")
      ->check(TimeCheck());
  history
      .add_option("--every", options.every,
                  "buckets this long (10m, 1h, 1d) with the minimum, mean, maximum and count of "
                  "each, instead of every reading")
      ->type_name("LENGTH")
      ->check(history::LengthValidator("s, m, h, d or w", "10m, 1h"));
  history.add_flag("--utc", options.utc, "time stamps in UTC (\"Z\") instead of local time");
  history
      .add_option("--name", options.name,
                  "the sensor's name in --format influx (by default the monitor's under --config, else sensor)")
      ->type_name("NAME");
}

}  // namespace

void AddHistoryCommand(CLI::App& app, const cli::CommonOptions& common, cli::CommandTable& commands) {
  CLI::App* history = app.add_subcommand(
      "history", "The readings kept by monitor --history, or each bucket's minimum, mean, maximum and count; "
                 "it reads while a monitor writes");
  history->footer(core::ExitCodesHelp);
  auto options = std::make_shared<HistoryCommandOptions>();
  AddHistoryCommandOptions(*history, *options);
  commands.Add(history, [&app, &common, options] { return RunHistory(common, *options, HistoryPathOf(app, *options)); });
}

}  // namespace cfg::commands
