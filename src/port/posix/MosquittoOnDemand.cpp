// libmosquitto, loaded when monitor --mqtt first calls it, not when sensorctl
// starts (port/OnDemandLibrary.h): with libssl and libcrypto it costs
// more than any other part of the tool's start.
#include <mosquitto.h>

#include <cerrno>

#include "port/OnDemandLibrary.h"

namespace {

void* Library() {
  static void* const library = cfg::LoadOnDemand("libmosquitto.so.1", "MQTT");
  return library;
}

constexpr char Unavailable[] = "libmosquitto cannot be loaded";

}  // namespace

// Without the library, an int function says MOSQ_ERR_NOT_SUPPORTED,
// mosquitto_new gives no client (errno ELIBACC).
#define FORWARD(name, fallback, ...) SENSORCTL_FORWARD(Library(), name, fallback, __VA_ARGS__)

extern "C" {

int mosquitto_lib_init(void) { FORWARD(mosquitto_lib_init, MOSQ_ERR_NOT_SUPPORTED); }

struct mosquitto* mosquitto_new(const char* id, bool clean_session, void* obj) {
  static auto* const real =
      reinterpret_cast<decltype(&mosquitto_new)>(cfg::SymbolOnDemand(Library(), "mosquitto_new"));
  if (!real) {
    errno = ELIBACC;
    return nullptr;
  }
  return real(id, clean_session, obj);
}

void mosquitto_destroy(struct mosquitto* mosq) { FORWARD(mosquitto_destroy, , mosq); }

const char* mosquitto_strerror(int mosq_errno) { FORWARD(mosquitto_strerror, Unavailable, mosq_errno); }

const char* mosquitto_connack_string(int connack_code) {
  FORWARD(mosquitto_connack_string, Unavailable, connack_code);
}

int mosquitto_connect_async(struct mosquitto* mosq, const char* host, int port, int keepalive) {
  FORWARD(mosquitto_connect_async, MOSQ_ERR_NOT_SUPPORTED, mosq, host, port, keepalive);
}

int mosquitto_reconnect_async(struct mosquitto* mosq) {
  FORWARD(mosquitto_reconnect_async, MOSQ_ERR_NOT_SUPPORTED, mosq);
}

int mosquitto_disconnect(struct mosquitto* mosq) { FORWARD(mosquitto_disconnect, MOSQ_ERR_NOT_SUPPORTED, mosq); }

int mosquitto_loop(struct mosquitto* mosq, int timeout, int max_packets) {
  FORWARD(mosquitto_loop, MOSQ_ERR_NOT_SUPPORTED, mosq, timeout, max_packets);
}

int mosquitto_publish(struct mosquitto* mosq, int* mid, const char* topic, int payloadlen,
                      const void* payload, int qos, bool retain) {
  FORWARD(mosquitto_publish, MOSQ_ERR_NOT_SUPPORTED, mosq, mid, topic, payloadlen, payload, qos, retain);
}

int mosquitto_will_set(struct mosquitto* mosq, const char* topic, int payloadlen, const void* payload,
                       int qos, bool retain) {
  FORWARD(mosquitto_will_set, MOSQ_ERR_NOT_SUPPORTED, mosq, topic, payloadlen, payload, qos, retain);
}

int mosquitto_username_pw_set(struct mosquitto* mosq, const char* username, const char* password) {
  FORWARD(mosquitto_username_pw_set, MOSQ_ERR_NOT_SUPPORTED, mosq, username, password);
}

int mosquitto_tls_set(struct mosquitto* mosq, const char* cafile, const char* capath,
                      const char* certfile, const char* keyfile,
                      int (*pw_callback)(char* buf, int size, int rwflag, void* userdata)) {
  FORWARD(mosquitto_tls_set, MOSQ_ERR_NOT_SUPPORTED, mosq, cafile, capath, certfile, keyfile, pw_callback);
}

int mosquitto_int_option(struct mosquitto* mosq, enum mosq_opt_t option, int value) {
  FORWARD(mosquitto_int_option, MOSQ_ERR_NOT_SUPPORTED, mosq, option, value);
}

int mosquitto_void_option(struct mosquitto* mosq, enum mosq_opt_t option, void* value) {
  FORWARD(mosquitto_void_option, MOSQ_ERR_NOT_SUPPORTED, mosq, option, value);
}

int mosquitto_threaded_set(struct mosquitto* mosq, bool threaded) {
  FORWARD(mosquitto_threaded_set, MOSQ_ERR_NOT_SUPPORTED, mosq, threaded);
}

int mosquitto_max_inflight_messages_set(struct mosquitto* mosq, unsigned int max_inflight_messages) {
  FORWARD(mosquitto_max_inflight_messages_set, MOSQ_ERR_NOT_SUPPORTED, mosq, max_inflight_messages);
}

void mosquitto_connect_callback_set(struct mosquitto* mosq,
                                    void (*on_connect)(struct mosquitto*, void*, int)) {
  FORWARD(mosquitto_connect_callback_set, , mosq, on_connect);
}

void mosquitto_disconnect_callback_set(struct mosquitto* mosq,
                                       void (*on_disconnect)(struct mosquitto*, void*, int)) {
  FORWARD(mosquitto_disconnect_callback_set, , mosq, on_disconnect);
}

void mosquitto_publish_callback_set(struct mosquitto* mosq,
                                    void (*on_publish)(struct mosquitto*, void*, int)) {
  FORWARD(mosquitto_publish_callback_set, , mosq, on_publish);
}

int mosquitto_subscribe(struct mosquitto* mosq, int* mid, const char* sub, int qos) {
  FORWARD(mosquitto_subscribe, MOSQ_ERR_NOT_SUPPORTED, mosq, mid, sub, qos);
}

void mosquitto_message_callback_set(
    struct mosquitto* mosq, void (*on_message)(struct mosquitto*, void*, const struct mosquitto_message*)) {
  FORWARD(mosquitto_message_callback_set, , mosq, on_message);
}

int mosquitto_socket(struct mosquitto* mosq) { FORWARD(mosquitto_socket, -1, mosq); }

void mosquitto_subscribe_callback_set(struct mosquitto* mosq,
                                      void (*on_subscribe)(struct mosquitto*, void*, int, int, const int*)) {
  FORWARD(mosquitto_subscribe_callback_set, , mosq, on_subscribe);
}

int mosquitto_publish_v5(struct mosquitto* mosq, int* mid, const char* topic, int payloadlen, const void* payload,
                         int qos, bool retain, const mosquitto_property* properties) {
  FORWARD(mosquitto_publish_v5, MOSQ_ERR_NOT_SUPPORTED, mosq, mid, topic, payloadlen, payload, qos, retain,
          properties);
}

int mosquitto_property_add_int32(mosquitto_property** proplist, int identifier, uint32_t value) {
  FORWARD(mosquitto_property_add_int32, MOSQ_ERR_NOT_SUPPORTED, proplist, identifier, value);
}

void mosquitto_property_free_all(mosquitto_property** properties) {
  FORWARD(mosquitto_property_free_all, , properties);
}

const char* mosquitto_reason_string(int reason_code) { FORWARD(mosquitto_reason_string, Unavailable, reason_code); }

void mosquitto_log_callback_set(struct mosquitto* mosq,
                                void (*on_log)(struct mosquitto*, void*, int, const char*)) {
  FORWARD(mosquitto_log_callback_set, , mosq, on_log);
}

void* mosquitto_ssl_get(struct mosquitto* mosq) { FORWARD(mosquitto_ssl_get, nullptr, mosq); }

void* mosquitto_userdata(struct mosquitto* mosq) { FORWARD(mosquitto_userdata, nullptr, mosq); }

}  // extern "C"
