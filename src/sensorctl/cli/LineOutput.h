#pragma once

#include <memory>
#include <string>

namespace cfg::cli {

// Lines to standard output or to a file that sensorctl appends to, each one
// written whole or not at all: built in memory, handed over in one write
// (what a signal or a pipe leaves is finished), and when the device refuses
// the rest (a full disk), the part already in a file sensorctl appends to is
// taken back. The first failure is kept with its cause; every line after it
// is refused, so that nothing claims to have been written that was not.
class LineOutput {
 public:
  // name says what the output is in messages: "standard output", "FILE".
  LineOutput(int fd, std::string name, bool ownsFd = false);
  ~LineOutput();
  LineOutput(const LineOutput&) = delete;
  LineOutput& operator=(const LineOutput&) = delete;

  // line without its line end, which is added. False when it was not written.
  bool Write(const std::string& line);
  bool Failed() const { return !failure_.empty(); }
  // "NAME: cannot be written: CAUSE", empty while nothing failed.
  const std::string& Failure() const { return failure_; }

  // Opens FILE to append to (created when missing). When its last line is
  // cut (a run before ended on a full disk), the first line written starts
  // on a new line. Null with error set when it cannot be opened.
  static std::unique_ptr<LineOutput> AppendTo(const std::string& path, std::string& error);
  // Whether the file was empty when it was opened (for a CSV header).
  bool StartedEmpty() const { return startedEmpty_; }

 private:
  bool WriteAll(const std::string& bytes, long long& written);

  int fd_;
  std::string name_;
  bool ownsFd_;
  bool regularFile_;
  bool startsMidLine_ = false;
  bool startedEmpty_ = false;
  std::string failure_;
};

// Keeps the standard descriptors 0, 1 and 2 taken: one that was closed when
// sensorctl started is opened on the null device, read-only, so that no port
// or file opened later takes its number (the readings would go to the
// module) and a write to it still fails.
void KeepStandardDescriptorsTaken();

}  // namespace cfg::cli
