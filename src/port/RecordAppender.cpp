// The policies of appending records, the same on every system; the system
// calls are FileDescriptors.cpp in port/posix and port/win32.
#include "port/RecordAppender.h"

#include "port/FileDescriptors.h"

namespace cfg {

RecordAppender::RecordAppender(int fd, std::string name)
    : RecordAppender(fd, std::move(name), AppendPolicy::Stream, false) {}

RecordAppender::RecordAppender(int fd, std::string name, AppendPolicy policy, bool ownsFd)
    : fd_(fd), name_(std::move(name)), policy_(policy), ownsFd_(ownsFd),
      regularFile_(RegularFileSize(fd) >= 0) {}

RecordAppender::~RecordAppender() {
  if (ownsFd_) CloseFile(fd_, name_, policy_ == AppendPolicy::Durable && created_ && !wroteAny_);
}

std::unique_ptr<RecordAppender> RecordAppender::Open(const std::string& path, AppendPolicy policy,
                                                     std::string& error, bool* noReader) {
  OpenedFile opened;
  std::string cause;
  if (!OpenToAppend(path, policy == AppendPolicy::Durable, opened, cause)) {
    error = path + ": " + cause;
    if (noReader) *noReader = opened.noReader;
    return nullptr;
  }
  std::unique_ptr<RecordAppender> appender(new RecordAppender(opened.fd, path, policy, true));
  appender->created_ = opened.created;
  const long long size = RegularFileSize(opened.fd);
  appender->startedEmpty_ = size <= 0;
  appender->startsMidLine_ = EndsMidLine(path, size);
  return appender;
}

bool RecordAppender::WriteAll(const std::string& bytes, long long& written) {
  written = 0;
  while (written < static_cast<long long>(bytes.size())) {
    std::string cause = "nothing was taken";
    const long long n = WriteSome(fd_, bytes.data() + written, bytes.size() - written, cause);
    if (n <= 0) {
      failure_ = name_ + ": cannot be written: " + cause;
      return false;
    }
    written += n;
  }
  return true;
}

void RecordAppender::TakeBack(long long sizeBefore, long long written) {
  if (written <= 0 || sizeBefore < 0) return;
  if (RegularFileSize(fd_) == sizeBefore + written && TruncateTo(fd_, sizeBefore)) return;
  failure_ += " (a part of the record was written)";
}

bool RecordAppender::Append(const std::string& record) {
  if (Failed()) return false;
  const std::string bytes = (startsMidLine_ ? "\n" : "") + record;
  // Only a regular file's size is needed (and asked for), to take a part back.
  const long long sizeBefore = regularFile_ ? RegularFileSize(fd_) : -1;
  long long written = 0;
  bool whole = WriteAll(bytes, written);
  std::string cause;
  if (whole && policy_ == AppendPolicy::Durable && !FlushToDisk(fd_, cause)) {
    failure_ = name_ + ": cannot be written: " + cause;
    whole = false;
  }
  if (!whole) {
    TakeBack(sizeBefore, written);
    return false;
  }
  startsMidLine_ = false;
  wroteAny_ = true;
  return true;
}

}  // namespace cfg
