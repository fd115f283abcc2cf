#include "sensorctl/StreamSink.h"

#include <cerrno>
#include <cstring>

namespace cfg::cli {

std::string ReadingText(const Reading& reading) {
  const std::string number =
      reading.temperature ? PlainValue(NumberOrNull(reading.temperature)) + " C" : "-";
  return reading.time + "  " + number + "  " + reading.raw;
}

StreamSink::StreamSink(std::FILE* out, Format format, bool ownsStream, bool headerWritten)
    : out_(out), ownsStream_(ownsStream), writer_(out, format, headerWritten) {}

StreamSink::~StreamSink() {
  if (ownsStream_) std::fclose(out_);
}

void StreamSink::Deliver(const Reading& reading) {
  if (!writer_.Write(ReadingFields(reading), ReadingText(reading))) failed_ = true;
}

std::unique_ptr<StreamSink> StreamSink::ToStandardOutput(Format format) {
  return std::make_unique<StreamSink>(stdout, format, false, false);
}

std::unique_ptr<StreamSink> StreamSink::ToFile(const std::string& path, Format format,
                                               std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) {
    error = path + ": cannot be written: " + std::strerror(errno);
    return nullptr;
  }
  std::fseek(file, 0, SEEK_END);
  const bool empty = std::ftell(file) == 0;
  return std::make_unique<StreamSink>(file, format, true, !empty);
}

}  // namespace cfg::cli
