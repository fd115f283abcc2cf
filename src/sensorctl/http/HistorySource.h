#pragma once

#include <cstddef>
#include <cstdint>
#include "sensorctl/core/Expected.h"
#include "sensorctl/history/HistoryQuery.h"

namespace cfg::http {

// The kept readings as the page asks for them, on the server's thread.
class HistorySource {
 public:
  virtual ~HistorySource() = default;
  // The readings in the range, or buckets when they are more than `points`
  // (HistoryReader::AtMost). A failure (HistoryUnavailable) when the store
  // cannot be read.
  virtual core::Expected<history::HistorySeries> AtMost(history::HistoryRange range, std::size_t points) const = 0;
  // Buckets of bucketMs (HistoryReader::Buckets).
  virtual core::Expected<history::HistorySeries> Buckets(history::HistoryRange range, std::int64_t bucketMs) const = 0;
};

}  // namespace cfg::http
