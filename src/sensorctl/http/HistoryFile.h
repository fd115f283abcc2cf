#pragma once

#include <memory>
#include <string>

#include "sensorctl/http/HistorySource.h"

namespace cfg::http {

// The history file that monitor --history writes, read for the page with a
// reader of its own, opened at the first request (and again after one that
// could not open it), on the server's thread alone.
class HistoryFile : public HistorySource {
 public:
  explicit HistoryFile(std::string path);
  ~HistoryFile() override;

  core::Expected<history::HistorySeries> AtMost(history::HistoryRange range, std::size_t points) const override;
  core::Expected<history::HistorySeries> Buckets(history::HistoryRange range, std::int64_t bucketMs) const override;

 private:
  // The reader, opened now if it is not yet; never null.
  core::Expected<const history::HistoryReader*> Reader() const;

  std::string path_;
  mutable std::unique_ptr<history::HistoryReader> reader_;
};

}  // namespace cfg::http
