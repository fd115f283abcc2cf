#include "sensorctl/mqtt/MqttPassword.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace cfg::cli {

namespace {

// No password is longer; a file that is must be something else (a log, a
// device, the wrong path).
constexpr std::size_t MaxPasswordFileBytes = 4096;

// The first line of a small regular file; `what` names it in errors. It is
// opened without blocking and looked at before it is read, so that a FIFO
// cannot hold the monitor and /dev/zero cannot fill its memory.
bool FirstLineOf(const std::string& path, const std::string& what, std::string& line, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return error = what + "cannot be read: " + std::strerror(errno), false;
  struct stat info {};
  std::string bytes;
  bool ok = ::fstat(fd, &info) == 0;
  if (!ok) {
    error = what + "cannot be read: " + std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    error = what + "not a regular file (a password file holds the password on its first line)";
    ok = false;
  } else {
    char buffer[MaxPasswordFileBytes + 1];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = what + "cannot be read: " + std::strerror(errno);
        ok = false;
      } else {
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (n > 0 && bytes.size() <= MaxPasswordFileBytes) continue;
      }
      break;
    }
    if (ok && bytes.size() > MaxPasswordFileBytes) {
      error = what + "larger than a password can be (" + std::to_string(MaxPasswordFileBytes) +
              " bytes at most)";
      ok = false;
    }
  }
  ::close(fd);
  if (!ok) return false;
  line = bytes.substr(0, bytes.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// systemd's credential (LoadCredential=mqtt-password:FILE) where the service
// manager handed one in; empty otherwise.
std::string CredentialPath() {
  const char* folder = std::getenv("CREDENTIALS_DIRECTORY");
  if (folder == nullptr || *folder == '\0') return {};
  const std::string path = std::string(folder) + "/mqtt-password";
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? path : std::string();
}

}  // namespace

bool ReadMqttPassword(const MqttOptions& options, const std::string& user,
                      std::optional<std::string>& password, std::string& error) {
  password.reset();
  // Named on the command line, a file or a variable is meant to give one.
  const bool asked = !options.passwordFile.empty() || options.passwordEnvGiven;
  std::string line;
  if (!options.passwordFile.empty()) {
    const std::string what = "--mqtt-password-file " + options.passwordFile + ": ";
    if (!FirstLineOf(options.passwordFile, what, line, error)) return false;
    if (line.empty()) return error = what + "empty, or its first line is: no password", false;
    password = line;
  } else {
    if (const std::string credential = CredentialPath(); !credential.empty()) {
      const std::string what = "the systemd credential mqtt-password (" + credential + "): ";
      if (!FirstLineOf(credential, what, line, error)) return false;
      if (!line.empty()) password = line;  // empty: the unit's default, no password
    }
    if (!password && !options.passwordEnv.empty()) {
      const char* value = std::getenv(options.passwordEnv.c_str());
      if (value && *value) {
        password = value;
      } else if (options.passwordEnvGiven) {
        error = "--mqtt-password-env " + options.passwordEnv + ": the variable is " +
                (value ? "empty" : "not set");
        return false;
      }
    }
  }
  // Only asked for when named: a variable left in the environment must not
  // stop a monitor that logs in anonymously.
  if (password && user.empty()) {
    if (asked) {
      error = std::string(options.passwordFile.empty() ? "--mqtt-password-env" : "--mqtt-password-file") +
              " needs --mqtt-user: the broker takes a password only with a user name";
      return false;
    }
    password.reset();
  }
  return true;
}

}  // namespace cfg::cli
