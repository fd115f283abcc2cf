#pragma once

#include <optional>
#include <string>

#include "sensorctl/core/Expected.h"
#include "sensorctl/mqtt/MqttOptions.h"

namespace cfg::mqtt {

// The broker password: the first line of --mqtt-password-file, else of the
// systemd credential mqtt-password ($CREDENTIALS_DIRECTORY/mqtt-password;
// empty means none, the unit's default), else the variable named by
// --mqtt-password-env, else none (nullopt). A failure (WrongUsage) when the
// file cannot be read or a password comes without a user; its message never
// holds the password.
core::Expected<std::optional<std::string>> ReadMqttPassword(const MqttOptions& options, const std::string& user);

}  // namespace cfg::mqtt
