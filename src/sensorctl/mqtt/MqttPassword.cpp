#include "sensorctl/mqtt/MqttPassword.h"

#include <optional>
#include <utility>

#include "port/Environment.h"
#include "port/SmallFile.h"
#include "sensorctl/mqtt/CredentialPath.h"

namespace cfg::mqtt {

namespace {

// No password is longer; a file that is must be something else (a log, a
// device, the wrong path).
constexpr std::size_t MaxPasswordFileBytes = 4096;

// The first line of a small regular file; `what` names it in the failure.
core::Expected<std::string> FirstLineOf(const std::string& path, const std::string& what) {
  std::string bytes, cause;
  switch (ReadSmallFile(path, MaxPasswordFileBytes, bytes, cause)) {
    case SmallFileRead::Read:
      break;
    case SmallFileRead::CannotRead:
      return core::UsageFailure(what + "cannot be read: " + cause);
    case SmallFileRead::NotRegular:
      return core::UsageFailure(what + "not a regular file (a password file holds the password on its first line)");
    case SmallFileRead::TooLarge:
      return core::UsageFailure(what + "larger than a password can be (" + std::to_string(MaxPasswordFileBytes) +
                                " bytes at most)");
  }
  // A UTF-8 byte-order mark, as Notepad saves a file, is no part of the password.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  std::string line = bytes.substr(0, bytes.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// --mqtt-password-file's first line, which must hold one.
core::Expected<std::optional<std::string>> PasswordFile(const MqttOptions& options) {
  const std::string what = "--mqtt-password-file " + options.passwordFile + ": ";
  const core::Expected<std::string> line = FirstLineOf(options.passwordFile, what);
  if (!line) return line.Failure();
  if (line->empty()) return core::UsageFailure(what + "empty, or its first line is: no password");
  return std::optional<std::string>(*line);
}

// Without a file named: the credential's, else the variable's, else none.
core::Expected<std::optional<std::string>> CredentialOrVariable(const MqttOptions& options) {
  std::optional<std::string> password;
  if (const std::string credential = CredentialPath("mqtt-password"); !credential.empty()) {
    // systemd's (LoadCredential=mqtt-password:FILE), or a container's secret (the image points CREDENTIALS_DIRECTORY at /run/secrets).
    const std::string what = "the credential mqtt-password (" + credential + "): ";
    const core::Expected<std::string> line = FirstLineOf(credential, what);
    if (!line) return line.Failure();
    if (!line->empty()) password = *line;  // empty: the unit's default, no password
  }
  if (!password && !options.passwordEnv.empty()) {
    const std::optional<std::string> value = EnvironmentValue(options.passwordEnv);
    if (value && !value->empty()) {
      password = *value;
    } else if (options.passwordEnvGiven) {
      return core::UsageFailure("--mqtt-password-env " + options.passwordEnv + ": the variable is " +
                                (value ? "empty" : "not set"));
    }
  }
  return password;
}

}  // namespace

core::Expected<std::optional<std::string>> ReadMqttPassword(const MqttOptions& options, const std::string& user) {
  core::Expected<std::optional<std::string>> password =
      options.passwordFile.empty() ? CredentialOrVariable(options) : PasswordFile(options);
  if (!password) return password;
  // Only asked for when named: a variable left in the environment must not
  // stop a monitor that logs in anonymously.
  if (*password && user.empty()) {
    // Named on the command line, a file or a variable is meant to give one.
    if (!options.passwordFile.empty() || options.passwordEnvGiven)
      return core::UsageFailure(
          std::string(options.passwordFile.empty() ? "--mqtt-password-env" : "--mqtt-password-file") +
          " needs --mqtt-user: the broker takes a password only with a user name");
    return std::optional<std::string>();
  }
  return password;
}

}  // namespace cfg::mqtt
