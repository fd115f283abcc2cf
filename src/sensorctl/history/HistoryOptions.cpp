#include "sensorctl/history/HistoryOptions.h"

#include "sensorctl/history/TimeText.h"

namespace cfg::history {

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
      ->check(LengthValidator("s, m, h, d, w or y", "30d, 10y"))
      ->capture_default_str();
  monitor
      .add_option("--history-keep-minutes", options.keepMinutes,
                  "keep each minute's minimum, mean, maximum and count this long")
      ->type_name("LENGTH")
      ->check(LengthValidator("s, m, h, d, w or y", "30d, 10y"))
      ->capture_default_str();
}

}  // namespace cfg::history
