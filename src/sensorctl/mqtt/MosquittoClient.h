#pragma once

#include <memory>
#include <optional>
#include <string>

#include "sensorctl/core/Expected.h"
#include "sensorctl/mqtt/MqttOptions.h"
#include "sensorctl/mqtt/MqttTopics.h"
#include "sensorctl/mqtt/MqttUrl.h"

struct mosquitto;

namespace cfg::mqtt {

void DestroyMosquittoClient(mosquitto* client);
using MosquittoHandle = std::unique_ptr<mosquitto, decltype(&DestroyMosquittoClient)>;

// A libmosquitto client set up for the sink, not yet connected: a clean
// session with an id of the library's making (two monitors with the same
// --name must not push each other off the broker), "offline" as the last
// will on the availability topic, the login, and for mqtts:// the trust
// (--mqtt-cafile, or else the system's CAs, port/SystemTrust.h) with the
// client's certificate and key when given, and the protocol version.
// `owner` is handed to the callbacks; at most `maxInFlight` messages are
// sent unacknowledged; `passphrase` is called if OpenSSL asks for the
// key's. A failure (BrokerUnavailable) when any of it fails.
using PassphraseCallback = int (*)(char* buffer, int size, int writing, void* client);
core::Expected<MosquittoHandle> MakeMosquittoClient(const MqttOptions& options, const MqttEndpoint& endpoint,
                                                    const MqttTopics& topics,
                                                    const std::optional<std::string>& password, unsigned maxInFlight,
                                                    void* owner, PassphraseCallback passphrase);

}  // namespace cfg::mqtt
