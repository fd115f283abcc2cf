#include "sensorctl/program/PassReport.h"

#include <algorithm>
#include <cctype>

#include "port/SmallFile.h"

namespace cfg::program {

namespace {

std::string LowerExtension(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

bool FormatOf(const std::string& path, cli::Format given, cli::Format& format) {
  const std::string extension = LowerExtension(path);
  if (extension == "csv") return format = cli::Format::Csv, true;
  if (extension == "json" || extension == "jsonl" || extension == "ndjson")
    return format = cli::Format::Json, true;
  if (given == cli::Format::Text) return false;
  return format = given, true;
}

// A CSV file already holding records must hold these ones: its first line
// is this header (a byte-order mark before it is allowed).
bool StartsWithHeader(const std::string& path) {
  std::string first = FirstLineOf(path, 64 * 1024);
  if (first.compare(0, 3, "\xEF\xBB\xBF") == 0) first.erase(0, 3);
  return first == PassReportHeader();
}

}  // namespace

std::string PassReportHeader() { return cli::CsvHeader(PassRecordFields(PassRecord{}, ProgramSettings{})); }

core::Expected<std::unique_ptr<PassReport>> PassReport::Open(const std::string& path, cli::Format given,
                                                             const ProgramSettings& settings) {
  cli::Format format = cli::Format::Csv;
  if (!FormatOf(path, given, format))
    return core::Outcome::Failure(core::WrongUsage, path + ": the report's format is not known: name the file .csv "
                                                           "or .jsonl, or give --format csv or --format json");
  std::string error;
  auto file = RecordAppender::Open(path, AppendPolicy::Durable, error);
  if (!file) return core::Outcome::Failure(core::WrongUsage, error);
  if (format == cli::Format::Csv && !file->StartedEmpty() && !StartsWithHeader(path))
    return core::Outcome::Failure(core::WrongUsage, path + ": its first line is not this report's header (" +
                                                        PassReportHeader() +
                                                        "): records of another kind are not appended to");
  std::unique_ptr<PassReport> report(new PassReport(path, format, settings, std::move(file)));
  report->headerWritten_ = format != cli::Format::Csv || !report->file_->StartedEmpty();
  return report;
}

std::string PassReport::Reopen() {
  core::Expected<std::unique_ptr<PassReport>> again = Open(path_, format_, settings_);
  if (!again)
    return "--report " + again.Failure().message +
           " (opened again after SIGHUP): the records go on into the file as it was";
  file_ = std::move((*again)->file_);
  headerWritten_ = (*again)->headerWritten_;
  return "--report " + path_ + ": opened again (SIGHUP)";
}

bool PassReport::Append(const PassRecord& record) {
  std::string line;
  // The header goes with the first record, in the same write: a file
  // never holds a header without the record it came with, nor a record
  // without its header.
  if (!headerWritten_) line = PassReportHeader() + "\n";
  line += cli::RecordText(PassRecordFields(record, settings_), format_) + "\n";
  if (!file_->Append(line)) return false;
  headerWritten_ = true;
  return true;
}

}  // namespace cfg::program
