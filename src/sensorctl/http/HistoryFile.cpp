/*
 * Answers the page's history queries from a file through a reader that is opened on first use and
 * then kept, and turns a series read only in part into a failure.
 */
#include "sensorctl/http/HistoryFile.h"

#include <utility>

namespace cfg::http {

HistoryFile::HistoryFile(std::string path) : path_(std::move(path)) {}

HistoryFile::~HistoryFile() = default;

core::Expected<const history::HistoryReader*> HistoryFile::Reader() const {
  // A failed open leaves reader_ null, so the next query tries again. No lock guards this, so the
  // queries must all come from one thread.
  if (!reader_) {
    auto opened = history::HistoryReader::Open(path_);
    if (!opened) return opened.Failure();
    reader_ = opened.Take();
  }
  return reader_.get();
}

namespace {

// A series read only in part is no answer: the page would draw a hole
// that is no gap.
core::Expected<history::HistorySeries> Whole(history::HistorySeries series) {
  if (series.error.empty()) return series;
  return core::Outcome::Failure(core::HistoryUnavailable, series.error);
}

}  // namespace

core::Expected<history::HistorySeries> HistoryFile::AtMost(history::HistoryRange range, std::size_t points) const {
  const auto reader = Reader();
  if (!reader) return reader.Failure();
  return Whole((*reader)->AtMost(range, points));
}

core::Expected<history::HistorySeries> HistoryFile::Buckets(history::HistoryRange range, std::int64_t bucketMs) const {
  const auto reader = Reader();
  if (!reader) return reader.Failure();
  return Whole((*reader)->Buckets(range, bucketMs));
}

}  // namespace cfg::http
