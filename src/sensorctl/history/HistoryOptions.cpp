#include "sensorctl/history/HistoryOptions.h"

#include "sensorctl/history/TimeText.h"

namespace cfg::history {

namespace {

CLI::Validator LengthCheck() {
  return CLI::Validator(
      [](const std::string& text) {
        return DurationMs(text) ? std::string()
                                : "\"" + text + "\": not a length: a whole number and s, m, h, d, w or y (30d, 10y)";
      },
      "");
}

}  // namespace

void AddHistoryOptions(CLI::App& monitor, HistoryOptions& options) {
  monitor
      .add_option("--history", options.path,
                  "keep every reading in this SQLite database (made when missing), with the times the port "
                  "was away or the sensor silent; read it with sensorctl history")
      ->type_name("FILE");
  monitor
      .add_option("--history-keep-raw", options.keepRaw,
                  "keep each reading this long (s, m, h, d, w or y)")
      ->type_name("LENGTH")
      ->check(LengthCheck())
      ->capture_default_str();
  monitor
      .add_option("--history-keep-minutes", options.keepMinutes,
                  "keep each minute's minimum, mean, maximum and count this long")
      ->type_name("LENGTH")
      ->check(LengthCheck())
      ->capture_default_str();
}

}  // namespace cfg::history
