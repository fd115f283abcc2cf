#include "sensorctl/mqtt/MqttPassword.h"

#include <cstdlib>
#include <fstream>

namespace cfg::cli {

bool ReadMqttPassword(const MqttOptions& options, const std::string& user,
                      std::optional<std::string>& password, std::string& error) {
  password.reset();
  if (!options.passwordFile.empty()) {
    std::ifstream file(options.passwordFile, std::ios::binary);
    std::string line;
    if (!file || !std::getline(file, line)) {
      error = "--mqtt-password-file " + options.passwordFile + ": cannot be read, or is empty";
      return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    password = line;
  } else if (!options.passwordEnv.empty()) {
    if (const char* value = std::getenv(options.passwordEnv.c_str()); value && *value) password = value;
  }
  // Only asked for with a file: a variable left in the environment must not
  // stop a monitor that logs in anonymously.
  if (password && user.empty()) {
    if (!options.passwordFile.empty()) {
      error = "--mqtt-password-file needs --mqtt-user: the broker takes a password only with a user name";
      return false;
    }
    password.reset();
  }
  return true;
}

}  // namespace cfg::cli
