#pragma once

#include <memory>
#include <string>

#include "sensorctl/cli/OutputFormat.h"
#include "sensorctl/core/Expected.h"
#include "sensorctl/core/ReadingSink.h"

namespace cfg::monitor {

// Readings as lines on an output (standard output, or a file opened for
// appending), each one handed over as it is written: nothing already
// received is lost when the program is killed. Once a line could not be
// written, the sink has failed (Failure says why) and writes no more.
class StreamSink : public core::ReadingSink {
 public:
  // sensor: --name, the tag of InfluxDB lines; utc: time stamps in UTC
  // (--utc) rather than in local time with its offset.
  StreamSink(cli::LineOutput& out, cli::Format format, std::string sensor, bool utc, bool headerWritten);
  StreamSink(std::unique_ptr<cli::LineOutput> owned, cli::Format format, std::string sensor, bool utc, bool headerWritten);
  StreamSink(const StreamSink&) = delete;
  StreamSink& operator=(const StreamSink&) = delete;

  void Deliver(const core::Reading& reading) override;
  bool Failed() const { return out_.Failed(); }
  const std::string& Failure() const { return out_.Failure(); }

  // A file appended to (not standard output, a pipe or a device) is
  // opened again by its name, a log rotation having moved it: the readings
  // after this go to the file that has the name now (with a CSV header when
  // it is new). A file that cannot be opened again keeps the one it has,
  // so that no reading is lost. What happened, for the log; empty when
  // there is nothing to open again.
  std::string Reopen();

  static std::unique_ptr<StreamSink> ToStandardOutput(cli::LineOutput& out, cli::Format format, const std::string& sensor,
                                                      bool utc);
  // Appends; a CSV header only when the file is empty. OutputFailed when
  // the file cannot be opened; noReader as LineOutput::AppendTo says.
  static core::Expected<std::unique_ptr<StreamSink>> ToFile(const std::string& path, cli::Format format,
                                                            const std::string& sensor, bool utc,
                                                            bool* noReader = nullptr);

 private:
  std::string path_;  // the file appended to; empty for standard output
  std::unique_ptr<cli::LineOutput> owned_;
  cli::LineOutput& out_;
  cli::Format format_;
  std::string sensor_;
  bool utc_;
  cli::RecordWriter writer_;
};

// The reading's text line, its time stamp in UTC or local time.
std::string ReadingText(const core::Reading& reading, bool utc);

}  // namespace cfg::monitor
