#pragma once

#include <optional>
#include <string>

#include "sensorctl/mqtt/MqttOptions.h"

namespace cfg::mqtt {

// The broker password: the first line of --mqtt-password-file, else of the
// systemd credential mqtt-password ($CREDENTIALS_DIRECTORY/mqtt-password;
// empty means none, the unit's default), else the variable named by
// --mqtt-password-env, else none. Nothing when the file
// cannot be read or a password comes without a user, with `error` set; the
// error never holds the password.
bool ReadMqttPassword(const MqttOptions& options, const std::string& user,
                      std::optional<std::string>& password, std::string& error);

}  // namespace cfg::mqtt
