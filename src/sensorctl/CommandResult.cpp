#include "sensorctl/CommandResult.h"

#include <cstdio>

namespace cfg::cli {

int ShowResult(const CommonOptions& options, const std::string& command, const std::string& port,
               const Outcome& outcome, const Fields& own, const std::string& successText) {
  Fields fields{{"command", command},
                {"port", port},
                {"ok", outcome.Ok()},
                {"exit_code", static_cast<int>(outcome.code)}};
  fields.insert(fields.end(), own.begin(), own.end());
  fields.emplace_back("error", outcome.message);

  if (!outcome.Ok()) std::fprintf(stderr, "sensorctl %s: %s\n", command.c_str(), outcome.message.c_str());
  if (options.format != Format::Text || outcome.Ok())
    RecordWriter(stdout, options.format).Write(fields, successText);
  return outcome.code;
}

}  // namespace cfg::cli
