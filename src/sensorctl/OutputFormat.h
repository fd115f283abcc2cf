#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "sensorctl/readings/ReadingJson.h"

namespace cfg::cli {

enum class Format { Text, Json, Csv };

// Writes records to a stream, one line each, flushed at once so that a
// killed program loses nothing it has written: the text line as given, one
// JSON object a line, or CSV with a header line before the first record.
class RecordWriter {
 public:
  RecordWriter(std::FILE* out, Format format, bool headerWritten = false)
      : out_(out), format_(format), headerWritten_(headerWritten) {}

  // False when the stream refused the line.
  bool Write(const Fields& fields, const std::string& text);

 private:
  std::FILE* out_;
  Format format_;
  bool headerWritten_;
};

// A value as text: strings as they are, null as nothing, numbers as in JSON.
std::string PlainValue(const nlohmann::ordered_json& value);

}  // namespace cfg::cli
