#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cfg::mqtt::testing {

// A program the tests start, with a pipe to its standard input and its
// output in files of a directory the caller owns. The destructor kills and
// reaps it if it still runs.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::string& outputDir,
               const std::map<std::string, std::string>& extraEnv = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void Write(const std::string& text);
  void CloseInput();
  // The exit code, or nothing when it has not exited by then.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  void Kill(int signal);
  // Until standard output holds `text`; false on the time-out.
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) const;
  std::string Output() const;
  std::string Errors() const;

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  std::string outPath_;
  std::string errPath_;
  std::optional<int> status_;
};

// Runs a program to its end; its exit code.
int RunToEnd(const std::vector<std::string>& argv);

}  // namespace cfg::mqtt::testing
