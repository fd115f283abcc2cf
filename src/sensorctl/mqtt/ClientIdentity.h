#pragma once

#include <string>

#include "sensorctl/core/Outcome.h"
#include "sensorctl/mqtt/MqttOptions.h"

namespace cfg::mqtt {

// What is said after the key's name when it is protected by a passphrase.
inline constexpr const char* PassphraseAdvice =
    ": the key is protected by a passphrase, which sensorctl cannot ask for; give it the key without one "
    "(openssl pkey -in KEY -out PLAIN-KEY), readable by sensorctl alone";

// The client certificate and key of --mqtt-cert and --mqtt-key, checked
// before any connection: both or neither, for mqtts:// only, each a
// readable PEM file, the key without a passphrase. Without --mqtt-key the
// key may be the systemd credential mqtt-key (LoadCredential=), which then
// goes into options.keyfile. A failure (WrongUsage) naming what is wrong.
core::Outcome CheckClientIdentity(MqttOptions& options, bool tls);

}  // namespace cfg::mqtt
