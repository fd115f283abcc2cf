/*
 * Runs a program as a child process, with its standard input fed through a pipe and its output and
 * errors collected in files. The constructor forks and starts it; Write and CloseInput then drive
 * its input, while WaitForOutput and Wait poll every 10 ms for text or for the end. The exit
 * status is kept once the child is reaped, and Kill and the destructor consult it before they
 * signal. RunToEnd is the plain variant: no input, output discarded, and it blocks until the
 * program ends.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace cfg::mqtt::testing {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A death by signal becomes 128 plus its number, as shells report it: exit(3) gives 3, SIGKILL (9)
// gives 137.
int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& outputDir,
                           const std::map<std::string, std::string>& extraEnv) {
  static int serial = 0;
  const std::string stem = outputDir + "/child" + std::to_string(++serial);
  outPath_ = stem + ".out";
  errPath_ = stem + ".err";
  int pipeFds[2];
  // Close-on-exec keeps the write end out of the started program, which would otherwise never see
  // the end of its own input. The copy dup2 makes on descriptor 0 does not carry the flag, so it
  // survives execv.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    const int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(pipeFds[0], 0);
    dup2(out, 1);
    dup2(err, 2);
    for (const auto& [name, value] : extraEnv) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only if execv failed; _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
  close(pipeFds[0]);
  input_ = pipeFds[1];
}

ChildProcess::~ChildProcess() {
  CloseInput();
  if (!status_) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

void ChildProcess::Write(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(input_, text.data() + done, text.size() - done);
    if (n <= 0) throw std::runtime_error("write to the child failed");
    done += static_cast<std::size_t>(n);
  }
}

void ChildProcess::CloseInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // A child can be reaped only once, so later calls answer from status_. Even a zero timeout polls
  // once; an empty result means it still runs.
  while (!status_) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = ExitCode(status);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status_;
}

void ChildProcess::Kill(int signal) {
  if (!status_) kill(pid_, signal);
}

bool ChildProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Each round reads the whole file again, so text printed before the call counts too.
  while (Output().find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::string ChildProcess::Output() const { return ReadAll(outPath_); }
std::string ChildProcess::Errors() const { return ReadAll(errPath_); }

int RunToEnd(const std::vector<std::string>& argv) {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // execv does not search PATH, so argv[0] has to be a path.
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return ExitCode(status);
}

}  // namespace cfg::mqtt::testing
