#include "sensorctl/cli/CommonOptions.h"

#include "port/PortNaming.h"
#include "sensorctl/core/ExitCode.h"

namespace cfg::cli {

namespace {

// Each --port takes one name; program takes several, every other command one.
void AddPortOption(CLI::App& app, CommonOptions& common, const PortNaming& naming) {
  app.add_option_function<std::vector<std::string>>(
         "--port",
         [&common](const std::vector<std::string>& names) {
           common.ports = names;
           common.port = names.front();
         },
         naming.help)
      ->type_name(naming.typeName)
      ->allow_extra_args(false)
      ->default_str(common.port);
}

// Where the system's ports are files: others to scan instead.
void AddScanOption(CLI::App& app, CommonOptions& common, const PortNaming& naming) {
  if (!naming.scanFolder) return;
  app.add_option("--scan", common.scanFolder,
                 "auto and ports try the devices in this folder (a folder of links to "
                 "ptys, for instance) instead of the system's")
      ->type_name("DIR")
      ->check(CLI::ExistingDirectory.description(""));
}

void AddTimingOptions(CLI::App& app, CommonOptions& common) {
  app.add_option("--timeout", common.timing.answerTimeoutMs,
                 "how long to wait for an answer after a command")
      ->type_name("MS")
      ->check(CLI::Range(1, 60000))
      ->capture_default_str();
  app.add_option_function<int>(
         "--gap",
         [&common](int ms) {
           common.timing.reportGapMs = ms;
           common.timing.gapGiven = true;
         },
         "a quiet line this long ends a report's text; by default " + std::to_string(DefaultReportGapMs) +
             ", or the adapter's latency timer + " + std::to_string(line::LatencyMarginMs) +
             " where the system shows a longer one")
      ->type_name("MS")
      ->check(CLI::Range(1, 10000))
      ->default_str(std::to_string(common.timing.reportGapMs));
}

void AddFormatOption(CLI::App& app, CommonOptions& common) {
  app.add_option_function<std::string>(
         "--format",
         [&common](const std::string& name) {
           common.format = name == "json"     ? Format::Json
                           : name == "csv"    ? Format::Csv
                           : name == "influx" ? Format::Influx
                                              : Format::Text;
         },
         "text (the default), json (one object a line), csv (a header line first) or, for "
         "monitor and history, influx (InfluxDB line protocol)")
      ->type_name("text|json|csv|influx")
      ->check(CLI::IsMember({"text", "json", "csv", "influx"}).description(""));
  // Line protocol is for readings; the other commands' results keep their formats.
  app.parse_complete_callback([&app, &common] {
    if (common.format != Format::Influx) return;
    for (const CLI::App* command : app.get_subcommands())
      if (command->get_name() != "monitor" && command->get_name() != "history")
        throw CLI::ValidationError("--format", "influx (InfluxDB line protocol) is for monitor's readings and history's; " +
                                                   command->get_name() + " gives text, json or csv");
  });
}

}  // namespace

void AddCommonOptions(CLI::App& app, CommonOptions& common) {
  // In the order the help shows them.
  const PortNaming naming = SystemPortNaming();
  AddPortOption(app, common, naming);
  AddTimingOptions(app, common);
  AddFormatOption(app, common);
  AddScanOption(app, common, naming);
}

}  // namespace cfg::cli
