#include "sensorctl/http/HistoryFile.h"

#include <utility>

namespace cfg::http {

HistoryFile::HistoryFile(std::string path) : path_(std::move(path)) {}

HistoryFile::~HistoryFile() = default;

const history::HistoryReader* HistoryFile::Reader(std::string& error) const {
  if (!reader_) reader_ = history::HistoryReader::Open(path_, error);
  return reader_.get();
}

namespace {

// A series read only in part is no answer: the page would draw a hole
// that is no gap.
std::optional<history::HistorySeries> Whole(history::HistorySeries series, std::string& error) {
  if (series.error.empty()) return series;
  error = series.error;
  return std::nullopt;
}

}  // namespace

std::optional<history::HistorySeries> HistoryFile::AtMost(history::HistoryRange range, std::size_t points, std::string& error) const {
  const history::HistoryReader* reader = Reader(error);
  if (!reader) return std::nullopt;
  return Whole(reader->AtMost(range, points), error);
}

std::optional<history::HistorySeries> HistoryFile::Buckets(history::HistoryRange range, std::int64_t bucketMs,
                                                  std::string& error) const {
  const history::HistoryReader* reader = Reader(error);
  if (!reader) return std::nullopt;
  return Whole(reader->Buckets(range, bucketMs), error);
}

}  // namespace cfg::http
