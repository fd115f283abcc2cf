#include "sensorctl/http/HistoryFile.h"

#include <utility>

namespace cfg::cli {

HistoryFile::HistoryFile(std::string path) : path_(std::move(path)) {}

HistoryFile::~HistoryFile() = default;

const HistoryReader* HistoryFile::Reader(std::string& error) const {
  if (!reader_) reader_ = HistoryReader::Open(path_, error);
  return reader_.get();
}

namespace {

// A series read only in part is no answer: the page would draw a hole
// that is no gap.
std::optional<HistorySeries> Whole(HistorySeries series, std::string& error) {
  if (series.error.empty()) return series;
  error = series.error;
  return std::nullopt;
}

}  // namespace

std::optional<HistorySeries> HistoryFile::AtMost(HistoryRange range, std::size_t points, std::string& error) const {
  const HistoryReader* reader = Reader(error);
  if (!reader) return std::nullopt;
  return Whole(reader->AtMost(range, points), error);
}

std::optional<HistorySeries> HistoryFile::Buckets(HistoryRange range, std::int64_t bucketMs,
                                                  std::string& error) const {
  const HistoryReader* reader = Reader(error);
  if (!reader) return std::nullopt;
  return Whole(reader->Buckets(range, bucketMs), error);
}

}  // namespace cfg::cli
