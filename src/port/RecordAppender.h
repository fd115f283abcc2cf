#pragma once

#include <memory>
#include <string>

namespace cfg {

// How records reach what they are appended to.
enum class AppendPolicy {
  // Lines as they come (standard output, monitor --output): a file, a pipe,
  // a terminal or a device; a write the other end takes in pieces is
  // finished; nothing is flushed to the disk, since a reading a second
  // later replaces what a crash loses.
  Stream,
  // Records that must last (program --report): a regular file only, refused
  // at once otherwise (a FIFO would block its open until a reader came);
  // each record flushed to the disk before it counts; a file this run made
  // and never wrote to is removed again, so that a failed run leaves none.
  Durable,
};

// Records appended each whole or not at all, under either policy. A record
// goes to the system in one write to a descriptor opened for appending, so
// that what a signal or a kill leaves is finished and two programs
// appending to one file never interleave within a record. A write to a
// regular file falls short only when the file cannot grow (a full disk):
// the rest then fails with the cause, and the part already written is taken
// back, unless someone else appended meanwhile. The first failure is kept
// with its cause; every record after it is refused, so that nothing claims
// to have been written that was not. A file whose last line is cut (a run
// before ended on a full disk) gets its next record on a new line.
class RecordAppender {
 public:
  // Over a descriptor already open (standard output), not closed here; name
  // says what it is in messages ("standard output"). Stream policy.
  RecordAppender(int fd, std::string name);
  ~RecordAppender();
  RecordAppender(const RecordAppender&) = delete;
  RecordAppender& operator=(const RecordAppender&) = delete;

  // Opens path to append to, created when missing. Null with error set
  // when it cannot be ("PATH: cannot be written: CAUSE") or when the policy
  // refuses it ("PATH: not a regular file: ..."). The open never waits: a
  // FIFO that no one reads yet is not opened, and noReader (when given) says
  // so, for a caller that waits for a reader as long as it may.
  static std::unique_ptr<RecordAppender> Open(const std::string& path, AppendPolicy policy,
                                              std::string& error, bool* noReader = nullptr);

  // The record as it is (its line ends included). False when it was not
  // written whole.
  bool Append(const std::string& record);
  bool Failed() const { return !failure_.empty(); }
  // "NAME: cannot be written: CAUSE", empty while nothing failed.
  const std::string& Failure() const { return failure_; }
  // Whether the file held nothing when it was opened (for a CSV header).
  bool StartedEmpty() const { return startedEmpty_; }
  // Whether it is a regular file (not a pipe, a terminal or a device).
  bool RegularFile() const { return regularFile_; }

 private:
  RecordAppender(int fd, std::string name, AppendPolicy policy, bool ownsFd);
  bool WriteAll(const std::string& bytes, long long& written);
  void TakeBack(long long sizeBefore, long long written);

  int fd_;
  std::string name_;
  AppendPolicy policy_;
  bool ownsFd_;
  bool regularFile_;
  bool created_ = false;
  bool startsMidLine_ = false;
  bool startedEmpty_ = false;
  bool wroteAny_ = false;
  std::string failure_;
};

}  // namespace cfg
