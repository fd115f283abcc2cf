/*
 * Hands what libmosquitto reports to the sink that owns the client. Connects, disconnects,
 * acknowledgements and subscriptions become session events applied under the sink's lock, after
 * which waiters are woken and reports written. An arriving message only updates the session under
 * that lock, while log lines and passphrase requests go to the sink's diagnosis without it.
 */
#include "sensorctl/mqtt/MosquittoCallbacks.h"

#include <mosquitto.h>

#include <string>

#include "port/TlsVerifyResult.h"
#include "sensorctl/mqtt/MosquittoSink.h"

namespace cfg::mqtt {

void MosquittoCallbacks::SetOn(mosquitto* client) {
  mosquitto_log_callback_set(client, &OnLog);
  mosquitto_connect_callback_set(client, &OnConnect);
  mosquitto_disconnect_callback_set(client, &OnDisconnect);
  mosquitto_publish_callback_set(client, &OnPublish);
  mosquitto_message_callback_set(client, &OnMessage);
  mosquitto_subscribe_callback_set(client, &OnSubscribe);
}

// The mutex is not recursive: the sink calls mosquitto_loop without holding it, and `event` must
// not take it again.
template <typename Event>
void MosquittoCallbacks::Apply(void* self, Event event) {
  auto& sink = *static_cast<MosquittoSink*>(self);
  SessionReports reports;
  {
    std::lock_guard<std::mutex> lock(sink.mutex_);
    event(sink.session_, reports);
  }
  sink.changed_.notify_all();
  // Report may call the user's own report function; if that asked the sink for Held() under the
  // lock, it would wait for its own thread.
  sink.Report(reports);
}

void MosquittoCallbacks::OnConnect(mosquitto*, void* self, int result) {
  Apply(self, [result](MqttSession& session, SessionReports& reports) { session.ConnackArrived(result, reports); });
}

// The reason code is not used: Run takes the cause from what mosquitto_loop returns.
void MosquittoCallbacks::OnDisconnect(mosquitto*, void* self, int) {
  Apply(self, [](MqttSession& session, SessionReports&) { session.Disconnected(); });
}

void MosquittoCallbacks::OnPublish(mosquitto*, void* self, int mid) {
  Apply(self, [mid](MqttSession& session, SessionReports& reports) { session.Acknowledged(mid, reports); });
}

void MosquittoCallbacks::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
  auto& sink = *static_cast<MosquittoSink*>(self);
  const char* payload = static_cast<const char*>(message->payload);
  // The length comes from payloadlen, not from a terminator, and an empty payload may be a null
  // pointer.
  const std::string text(payload ? payload : "", static_cast<std::size_t>(message->payloadlen));
  std::lock_guard<std::mutex> lock(sink.mutex_);
  sink.session_.MessageArrived(message->topic, text, message->retain);
}

void MosquittoCallbacks::OnSubscribe(mosquitto*, void* self, int mid, int, const int*) {
  Apply(self, [mid](MqttSession& session, SessionReports& reports) { session.Subscribed(mid, reports); });
}

void MosquittoCallbacks::OnLog(mosquitto* client, void* self, int level, const char* line) {
  if (level != MOSQ_LOG_ERR || line == nullptr) return;
  // Asked now, while the failed handshake's state is still there.
  static_cast<MosquittoSink*>(self)->diagnosis_.Logged(line, cfg::TlsVerifyResult(mosquitto_ssl_get(client)));
}

int MosquittoCallbacks::OnPassphrase(char*, int, int, void* client) {
  // The userdata here is the client, and the sink is reached through it.
  auto* sink = static_cast<MosquittoSink*>(mosquitto_userdata(static_cast<mosquitto*>(client)));
  if (sink) sink->diagnosis_.PassphraseAsked();
  return 0;  // none: the key is refused, and the log says so
}

}  // namespace cfg::mqtt
