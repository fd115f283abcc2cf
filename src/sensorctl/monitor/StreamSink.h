#pragma once

#include <memory>
#include <string>

#include "sensorctl/cli/OutputFormat.h"
#include "sensorctl/core/ReadingSink.h"

namespace cfg::cli {

// Readings as lines on an output (standard output, or a file opened for
// appending), each one handed over as it is written: nothing already
// received is lost when the program is killed. Once a line could not be
// written, the sink has failed (Failure says why) and writes no more.
class StreamSink : public ReadingSink {
 public:
  // sensor: --name, the tag of InfluxDB lines; utc: time stamps in UTC
  // (--utc) rather than in local time with its offset.
  StreamSink(LineOutput& out, Format format, std::string sensor, bool utc, bool headerWritten);
  StreamSink(std::unique_ptr<LineOutput> owned, Format format, std::string sensor, bool utc, bool headerWritten);
  StreamSink(const StreamSink&) = delete;
  StreamSink& operator=(const StreamSink&) = delete;

  void Deliver(const Reading& reading) override;
  bool Failed() const { return out_.Failed(); }
  const std::string& Failure() const { return out_.Failure(); }

  static std::unique_ptr<StreamSink> ToStandardOutput(LineOutput& out, Format format, const std::string& sensor,
                                                      bool utc);
  // Appends; a CSV header only when the file is empty. Null with error set
  // when the file cannot be opened.
  static std::unique_ptr<StreamSink> ToFile(const std::string& path, Format format,
                                            const std::string& sensor, bool utc, std::string& error);

 private:
  std::unique_ptr<LineOutput> owned_;
  LineOutput& out_;
  Format format_;
  std::string sensor_;
  bool utc_;
  RecordWriter writer_;
};

// The reading's text line, its time stamp in UTC or local time.
std::string ReadingText(const Reading& reading, bool utc);

}  // namespace cfg::cli
