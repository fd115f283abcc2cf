/*
 * Builds a libmosquitto client and sets its options, last will, login and TLS trust, all before
 * the sink connects. Trust comes from the given CA file or else from the system, the latter either
 * as a ready OpenSSL context or as a folder of certificates. When a checked step fails, the caller
 * gets a BrokerUnavailable failure and the handle destroys the half-made client.
 */
#include "sensorctl/mqtt/MosquittoClient.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "port/ErrorText.h"
#include "port/SystemTrust.h"

namespace cfg::mqtt {
namespace {

constexpr int PublishQos = 1;

// mosquitto_lib_init is not thread-safe; call_once makes a second caller wait until the first has
// finished it.
void InitLibraryOnce() {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

// The client's certificate and key, or none.
struct Identity {
  // Both paths are borrowed from MqttOptions, which must outlive this struct; they are null
  // without a certificate.
  const char* cert;
  const char* key;
  PassphraseCallback passphrase;
};

Identity IdentityOf(const MqttOptions& options, PassphraseCallback passphrase) {
  if (options.certfile.empty()) return {nullptr, nullptr, nullptr};
  return {options.certfile.c_str(), options.keyfile.c_str(), passphrase};
}

core::Outcome Unusable(std::string message) {
  return core::Outcome::Failure(core::BrokerUnavailable, std::move(message));
}

core::Outcome UseSystemTrust(mosquitto* client, const MqttEndpoint& endpoint, const Identity& identity) {
  std::string why;
  const auto system = cfg::OpenSystemTrust(endpoint.host, why);
  if (!system) return Unusable("MQTT: the system's CA certificates cannot be used (" + why + ")");
  int result = MOSQ_ERR_SUCCESS;
  if (system->SslContext() && identity.cert) {
    std::string refused;
    // This path does not go through mosquitto_tls_set, so the certificate and key are put into the
    // context itself and the passphrase callback is not used.
    if (!system->UseClientIdentity(identity.cert, identity.key, refused)) return Unusable(refused);
  }
  if (system->SslContext()) {
    // A context that checks the broker by itself; the library takes its own reference.
    result = mosquitto_int_option(client, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
    if (result == MOSQ_ERR_SUCCESS) result = mosquitto_void_option(client, MOSQ_OPT_SSL_CTX, system->SslContext());
  } else {
    // Without a ready context the folder goes in as the CA path, and the CA file stays null.
    result = mosquitto_tls_set(client, nullptr, system->Folder().c_str(), identity.cert, identity.key,
                               identity.passphrase);
  }
  if (result == MOSQ_ERR_SUCCESS) return {};
  return Unusable("MQTT: the system's CA certificates cannot be used (" + std::string(mosquitto_strerror(result)) +
                  ")");
}

core::Outcome UseTrust(mosquitto* client, const MqttOptions& options, const MqttEndpoint& endpoint,
                       PassphraseCallback passphrase) {
  const Identity identity = IdentityOf(options, passphrase);
  if (options.cafile.empty()) return UseSystemTrust(client, endpoint, identity);
  const int result =
      mosquitto_tls_set(client, options.cafile.c_str(), nullptr, identity.cert, identity.key, identity.passphrase);
  if (result == MOSQ_ERR_SUCCESS) return {};
  return Unusable("--mqtt-cafile " + options.cafile + ": cannot be used (" + mosquitto_strerror(result) + ")");
}

}  // namespace

void DestroyMosquittoClient(mosquitto* client) { mosquitto_destroy(client); }

core::Expected<MosquittoHandle> MakeMosquittoClient(const MqttOptions& options, const MqttEndpoint& endpoint,
                                                    const MqttTopics& topics,
                                                    const std::optional<std::string>& password, unsigned maxInFlight,
                                                    void* owner, PassphraseCallback passphrase) {
  InitLibraryOnce();
  // A null id makes the library generate one, which it allows only with a clean session.
  MosquittoHandle client(mosquitto_new(nullptr, true, owner), &DestroyMosquittoClient);
  if (!client) return Unusable("MQTT: cannot create a client: " + cfg::ErrorText(errno));
  // The sink runs mosquitto_loop on a thread of its own while others publish, so the library must
  // be told that several threads use the client.
  mosquitto_threaded_set(client.get(), true);
  if (options.protocolVersion == MqttProtocol::V5)
    mosquitto_int_option(client.get(), MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
  mosquitto_max_inflight_messages_set(client.get(), maxInFlight);
  // The will travels in the CONNECT packet, so it has to be set before connecting; being retained,
  // it also reaches those who subscribe later.
  int result = mosquitto_will_set(client.get(), topics.availability.c_str(),
                                  static_cast<int>(std::strlen(OfflinePayload)), OfflinePayload, PublishQos, true);
  // Without a user name no login is set, even if there is a password.
  if (result == MOSQ_ERR_SUCCESS && !endpoint.user.empty()) {
    result = mosquitto_username_pw_set(client.get(), endpoint.user.c_str(), password ? password->c_str() : nullptr);
  }
  if (result != MOSQ_ERR_SUCCESS) return Unusable("MQTT: " + std::string(mosquitto_strerror(result)));
  if (endpoint.tls)
    if (core::Outcome trusted = UseTrust(client.get(), options, endpoint, passphrase); !trusted.Ok()) return trusted;
  return client;
}

}  // namespace cfg::mqtt
