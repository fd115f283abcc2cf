#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace cfg::cli {

enum class Format { Text, Json, Csv };

// One result or reading as named values, in the order they are shown.
using Fields = std::vector<std::pair<std::string, nlohmann::ordered_json>>;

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

// A temperature: its number, or null when there is none.
nlohmann::ordered_json NumberOrNull(const std::optional<double>& value);

}  // namespace cfg::cli
