#include "sensorctl/http/HistoryFile.h"

#include <utility>

namespace cfg::cli {

HistoryFile::HistoryFile(std::string path) : path_(std::move(path)) {}

HistoryFile::~HistoryFile() = default;

const HistoryReader* HistoryFile::Reader(std::string& error) const {
  if (!reader_) reader_ = HistoryReader::Open(path_, error);
  return reader_.get();
}

std::optional<HistorySeries> HistoryFile::AtMost(HistoryRange range, std::size_t points, std::string& error) const {
  const HistoryReader* reader = Reader(error);
  if (!reader) return std::nullopt;
  return reader->AtMost(range, points);
}

std::optional<HistorySeries> HistoryFile::Buckets(HistoryRange range, std::int64_t bucketMs,
                                                  std::string& error) const {
  const HistoryReader* reader = Reader(error);
  if (!reader) return std::nullopt;
  return reader->Buckets(range, bucketMs);
}

}  // namespace cfg::cli
