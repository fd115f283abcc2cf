#pragma once

#include <memory>
#include <string>

#include "port/RecordAppender.h"
#include "sensorctl/cli/OutputFormat.h"
#include "sensorctl/core/Expected.h"
#include "sensorctl/program/PassRecord.h"

namespace cfg::program {

// program --report FILE: one record per port and run appended, in CSV (a
// header line when the file is new) or JSON lines. Each record reaches the
// file whole or not at all, flushed to the disk (RecordAppender's Durable
// policy: a regular file only, and none left behind by a run that wrote
// nothing into it).
class PassReport {
 public:
  // The format from the file's extension (.csv; .json, .jsonl, .ndjson),
  // else from --format (csv or json). WrongUsage when neither says one,
  // when the file cannot be written, or when it is a CSV file whose first
  // line is not this report's header: a run with such a --report sends nothing.
  // The run's settings go into every record.
  static core::Expected<std::unique_ptr<PassReport>> Open(const std::string& path, cli::Format given,
                                                          const ProgramSettings& settings);

  // False when the record could not be written whole; Failure() then says why.
  bool Append(const PassRecord& record);
  // The file opened again by its name, a log rotation having moved it: the
  // records after this go to the file that has the name now (its header
  // checked, or written when it is new). One that cannot be opened keeps
  // the file it has. What happened, for the log.
  std::string Reopen();
  // "FILE: cannot be written: CAUSE" after a failed Append.
  const std::string& Failure() const { return file_->Failure(); }
  const std::string& Path() const { return path_; }

 private:
  PassReport(std::string path, cli::Format format, const ProgramSettings& settings,
             std::unique_ptr<RecordAppender> file)
      : path_(std::move(path)), format_(format), settings_(settings), file_(std::move(file)) {}

  std::string path_;
  cli::Format format_;
  ProgramSettings settings_;
  std::unique_ptr<RecordAppender> file_;
  bool headerWritten_ = false;
};

// The report's CSV header; the same for every run and every option.
std::string PassReportHeader();

}  // namespace cfg::program
