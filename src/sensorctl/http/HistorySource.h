#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "sensorctl/history/HistoryQuery.h"

namespace cfg::http {

// The kept readings as the page asks for them, on the server's thread.
class HistorySource {
 public:
  virtual ~HistorySource() = default;
  // The readings in the range, or buckets when they are more than `points`
  // (HistoryReader::AtMost). Nothing, with error set, when the store cannot
  // be read.
  virtual std::optional<history::HistorySeries> AtMost(history::HistoryRange range, std::size_t points, std::string& error) const = 0;
  // Buckets of bucketMs (HistoryReader::Buckets).
  virtual std::optional<history::HistorySeries> Buckets(history::HistoryRange range, std::int64_t bucketMs,
                                               std::string& error) const = 0;
};

}  // namespace cfg::http
