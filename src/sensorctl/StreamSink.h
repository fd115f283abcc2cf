#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "sensorctl/OutputFormat.h"
#include "sensorctl/readings/ReadingSink.h"

namespace cfg::cli {

// Readings as lines on a stream (standard output, or a file opened for
// appending), each one flushed as it is written: nothing already received
// is lost when the program is killed.
class StreamSink : public ReadingSink {
 public:
  StreamSink(std::FILE* out, Format format, bool ownsStream, bool headerWritten);
  ~StreamSink() override;
  StreamSink(const StreamSink&) = delete;
  StreamSink& operator=(const StreamSink&) = delete;

  void Deliver(const Reading& reading) override;
  bool Failed() const { return failed_; }

  static std::unique_ptr<StreamSink> ToStandardOutput(Format format);
  // Appends; a CSV header only when the file is empty. Null with error set
  // when the file cannot be opened.
  static std::unique_ptr<StreamSink> ToFile(const std::string& path, Format format,
                                            std::string& error);

 private:
  std::FILE* out_;
  bool ownsStream_;
  RecordWriter writer_;
  bool failed_ = false;
};

// The reading's text line.
std::string ReadingText(const Reading& reading);

}  // namespace cfg::cli
