#include "sensorctl/mqtt/MqttPassword.h"

#include "port/Environment.h"
#include "port/SmallFile.h"

namespace cfg::mqtt {

namespace {

// No password is longer; a file that is must be something else (a log, a
// device, the wrong path).
constexpr std::size_t MaxPasswordFileBytes = 4096;

// The first line of a small regular file; `what` names it in errors.
bool FirstLineOf(const std::string& path, const std::string& what, std::string& line, std::string& error) {
  std::string bytes, cause;
  switch (ReadSmallFile(path, MaxPasswordFileBytes, bytes, cause)) {
    case SmallFileRead::Read:
      break;
    case SmallFileRead::CannotRead:
      return error = what + "cannot be read: " + cause, false;
    case SmallFileRead::NotRegular:
      return error = what + "not a regular file (a password file holds the password on its first line)", false;
    case SmallFileRead::TooLarge:
      return error = what + "larger than a password can be (" + std::to_string(MaxPasswordFileBytes) +
                     " bytes at most)", false;
  }
  // A UTF-8 byte-order mark, as Notepad saves a file, is no part of the password.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  line = bytes.substr(0, bytes.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// systemd's credential (LoadCredential=mqtt-password:FILE) where the service
// manager handed one in; empty otherwise.
std::string CredentialPath() {
  const std::optional<std::string> folder = EnvironmentValue("CREDENTIALS_DIRECTORY");
  if (!folder || folder->empty()) return {};
  const std::string path = *folder + "/mqtt-password";
  return PathExists(path) ? path : std::string();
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
      // systemd's, or a container's secret (the image points CREDENTIALS_DIRECTORY at /run/secrets).
      const std::string what = "the credential mqtt-password (" + credential + "): ";
      if (!FirstLineOf(credential, what, line, error)) return false;
      if (!line.empty()) password = line;  // empty: the unit's default, no password
    }
    if (!password && !options.passwordEnv.empty()) {
      const std::optional<std::string> value = EnvironmentValue(options.passwordEnv);
      if (value && !value->empty()) {
        password = *value;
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

}  // namespace cfg::mqtt
