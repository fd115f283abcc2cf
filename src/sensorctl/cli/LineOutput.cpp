#include "sensorctl/cli/LineOutput.h"

namespace cfg::cli {

core::Expected<std::unique_ptr<LineOutput>> LineOutput::AppendTo(const std::string& path, bool* noReader) {
  std::string error;
  auto appender = RecordAppender::Open(path, AppendPolicy::Stream, error, noReader);
  if (!appender) return core::Outcome::Failure(core::OutputFailed, error);
  return std::make_unique<LineOutput>(std::move(appender));
}

}  // namespace cfg::cli
