#pragma once
// A file of the test's own in a folder of its own, gone at the end, and a
// limit on how far files may grow: what the tests of appended records share.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace cfg::test {

class ScratchFileTest : public ::testing::Test {
 protected:
  explicit ScratchFileTest(std::string name) : name_(std::move(name)) {}
  void SetUp() override {
    char folder[] = "/tmp/scratch-file-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    folder_ = folder;
    path_ = folder_ + "/" + name_;
  }
  void TearDown() override {
    std::remove(path_.c_str());
    ::rmdir(folder_.c_str());
  }
  void Put(const std::string& content) { std::ofstream(path_, std::ios::binary) << content; }
  bool Exists() const { return ::access(path_.c_str(), F_OK) == 0; }
  std::string Content() const {
    std::ostringstream all;
    all << std::ifstream(path_, std::ios::binary).rdbuf();
    return all.str();
  }

  std::string folder_, path_;

 private:
  std::string name_;
};

// While one lives, a file may grow to limit bytes: beyond them a write fails
// with EFBIG, as one on a full disk fails with ENOSPC.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
    savedSignal_ = ::signal(SIGXFSZ, SIG_IGN);  // beyond the limit: EFBIG, not a kill
    rlimit small = saved_;
    small.rlim_cur = limit;
    applied_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    if (applied_) ::setrlimit(RLIMIT_FSIZE, &saved_);
    if (savedSignal_ != SIG_ERR && savedSignal_ != nullptr) ::signal(SIGXFSZ, savedSignal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool Applied() const { return applied_; }

 private:
  rlimit saved_{};
  void (*savedSignal_)(int) = nullptr;
  bool applied_ = false;
};

}  // namespace cfg::test
