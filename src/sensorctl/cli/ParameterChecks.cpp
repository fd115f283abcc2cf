#include "sensorctl/cli/ParameterChecks.h"

#include <algorithm>

#include "protocol/AllowedValues.h"

namespace cfg::cli {

namespace {

template <std::size_t N>
CLI::Validator OneOf(const std::array<const char*, N>& allowed, const std::string& what) {
  std::string list;
  for (const char* value : allowed) list += (list.empty() ? "" : ", ") + std::string(value);
  return CLI::Validator(
      [allowed, what, list](std::string& value) -> std::string {
        return IsAllowed(allowed, value) ? std::string() : what + " " + value + " is not allowed; allowed: " + list;
      },
      "{" + list + "}", what);
}

}  // namespace

CLI::Validator ChannelCheck() { return OneOf(ChannelItems, "channel"); }
CLI::Validator PeriodCheck() { return OneOf(PeriodItems, "period"); }

void AddParameterOptions(CLI::App& command, int& channel, int& period) {
  command.add_option("--channel", channel, "N: the radio channel")->required()->check(ChannelCheck());
  command.add_option("--period", period, "S: the sending period")->required()->check(PeriodCheck());
}

}  // namespace cfg::cli
