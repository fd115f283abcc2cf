#pragma once

#include <string>

#include "sensorctl/mqtt/MqttOptions.h"

namespace cfg::mqtt {

// The client certificate and key of --mqtt-cert and --mqtt-key, checked
// before any connection: both or neither, for mqtts:// only, each a
// readable PEM file, the key without a passphrase. Without --mqtt-key the
// key may be the systemd credential mqtt-key (LoadCredential=), which then
// goes into options.keyfile. False with `error` naming what is wrong.
bool CheckClientIdentity(MqttOptions& options, bool tls, std::string& error);

}  // namespace cfg::mqtt
