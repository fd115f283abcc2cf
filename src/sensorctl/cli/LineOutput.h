#pragma once

#include <memory>
#include <string>

#include "port/RecordAppender.h"
#include "sensorctl/core/Expected.h"

namespace cfg::cli {

// Lines to standard output or to a file that sensorctl appends to (monitor
// --output), each one written whole or not at all, the first failure kept
// with its cause (RecordAppender, under its Stream policy).
class LineOutput {
 public:
  // name says what the output is in messages: "standard output".
  LineOutput(int fd, std::string name) : appender_(std::make_unique<RecordAppender>(fd, std::move(name))) {}
  explicit LineOutput(std::unique_ptr<RecordAppender> appender) : appender_(std::move(appender)) {}

  // line without its line end, which is added. False when it was not written.
  bool Write(const std::string& line) { return appender_->Append(line + "\n"); }
  bool Failed() const { return appender_->Failed(); }
  // "NAME: cannot be written: CAUSE", empty while nothing failed.
  const std::string& Failure() const { return appender_->Failure(); }

  // Opens FILE to append to (created when missing). OutputFailed when it
  // cannot be opened; noReader (when given) says that it is a FIFO that no
  // one reads yet, never waited for here.
  static core::Expected<std::unique_ptr<LineOutput>> AppendTo(const std::string& path, bool* noReader = nullptr);
  // Whether the file was empty when it was opened (for a CSV header).
  bool StartedEmpty() const { return appender_->StartedEmpty(); }
  bool RegularFile() const { return appender_->RegularFile(); }

 private:
  std::unique_ptr<RecordAppender> appender_;
};

}  // namespace cfg::cli
