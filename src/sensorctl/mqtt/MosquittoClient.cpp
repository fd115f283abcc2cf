#include "sensorctl/mqtt/MosquittoClient.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "port/ErrorText.h"
#include "port/SystemTrust.h"

namespace cfg::mqtt {
namespace {

constexpr int PublishQos = 1;

void InitLibraryOnce() {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

// The client's certificate and key, or none.
struct Identity {
  const char* cert;
  const char* key;
  PassphraseCallback passphrase;
};

Identity IdentityOf(const MqttOptions& options, PassphraseCallback passphrase) {
  if (options.certfile.empty()) return {nullptr, nullptr, nullptr};
  return {options.certfile.c_str(), options.keyfile.c_str(), passphrase};
}

bool UseSystemTrust(mosquitto* client, const MqttEndpoint& endpoint, const Identity& identity, std::string& error) {
  std::string why;
  const auto system = cfg::OpenSystemTrust(endpoint.host, why);
  if (!system) {
    error = "MQTT: the system's CA certificates cannot be used (" + why + ")";
    return false;
  }
  int result = MOSQ_ERR_SUCCESS;
  if (system->SslContext() && identity.cert && !system->UseClientIdentity(identity.cert, identity.key, error))
    return false;
  if (system->SslContext()) {
    // A context that checks the broker by itself; the library takes its own reference.
    result = mosquitto_int_option(client, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
    if (result == MOSQ_ERR_SUCCESS) result = mosquitto_void_option(client, MOSQ_OPT_SSL_CTX, system->SslContext());
  } else {
    result = mosquitto_tls_set(client, nullptr, system->Folder().c_str(), identity.cert, identity.key,
                               identity.passphrase);
  }
  if (result == MOSQ_ERR_SUCCESS) return true;
  error = "MQTT: the system's CA certificates cannot be used (" + std::string(mosquitto_strerror(result)) + ")";
  return false;
}

bool UseTrust(mosquitto* client, const MqttOptions& options, const MqttEndpoint& endpoint,
              PassphraseCallback passphrase, std::string& error) {
  const Identity identity = IdentityOf(options, passphrase);
  if (options.cafile.empty()) return UseSystemTrust(client, endpoint, identity, error);
  const int result =
      mosquitto_tls_set(client, options.cafile.c_str(), nullptr, identity.cert, identity.key, identity.passphrase);
  if (result == MOSQ_ERR_SUCCESS) return true;
  error = "--mqtt-cafile " + options.cafile + ": cannot be used (" + mosquitto_strerror(result) + ")";
  return false;
}

}  // namespace

void MosquittoDeleter::operator()(mosquitto* client) const { mosquitto_destroy(client); }

MosquittoHandle MakeMosquittoClient(const MqttOptions& options, const MqttEndpoint& endpoint,
                                    const MqttTopics& topics, const std::optional<std::string>& password,
                                    unsigned maxInFlight, void* owner, PassphraseCallback passphrase,
                                    std::string& error) {
  InitLibraryOnce();
  MosquittoHandle client(mosquitto_new(nullptr, true, owner));
  if (!client) {
    error = "MQTT: cannot create a client: " + cfg::ErrorText(errno);
    return nullptr;
  }
  mosquitto_threaded_set(client.get(), true);
  if (options.protocolVersion == MqttProtocol::V5)
    mosquitto_int_option(client.get(), MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
  mosquitto_max_inflight_messages_set(client.get(), maxInFlight);
  int result = mosquitto_will_set(client.get(), topics.availability.c_str(),
                                  static_cast<int>(std::strlen(OfflinePayload)), OfflinePayload, PublishQos, true);
  if (result == MOSQ_ERR_SUCCESS && !endpoint.user.empty()) {
    result = mosquitto_username_pw_set(client.get(), endpoint.user.c_str(), password ? password->c_str() : nullptr);
  }
  if (result != MOSQ_ERR_SUCCESS) {
    error = "MQTT: " + std::string(mosquitto_strerror(result));
    return nullptr;
  }
  if (endpoint.tls && !UseTrust(client.get(), options, endpoint, passphrase, error)) return nullptr;
  return client;
}

}  // namespace cfg::mqtt
