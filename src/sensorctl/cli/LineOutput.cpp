#include "sensorctl/cli/LineOutput.h"

namespace cfg::cli {

std::unique_ptr<LineOutput> LineOutput::AppendTo(const std::string& path, std::string& error, bool* noReader) {
  auto appender = RecordAppender::Open(path, AppendPolicy::Stream, error, noReader);
  if (!appender) return nullptr;
  return std::make_unique<LineOutput>(std::move(appender));
}

}  // namespace cfg::cli
