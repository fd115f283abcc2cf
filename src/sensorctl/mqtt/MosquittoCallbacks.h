#pragma once

struct mosquitto;
struct mosquitto_message;

namespace cfg::mqtt {

// The library's callbacks of MosquittoSink, whose userdata is the sink:
// each one event of the session, under the sink's lock, and what the
// session reports written after it. A friend of the sink.
struct MosquittoCallbacks {
  // Every callback below but the passphrase's set on the sink's client.
  static void SetOn(mosquitto* client);
  // OpenSSL asks for the key's passphrase: none is given, and the log says so.
  static int OnPassphrase(char* buffer, int size, int writing, void* client);

  static void OnConnect(mosquitto*, void* self, int result);
  static void OnDisconnect(mosquitto*, void* self, int result);
  static void OnPublish(mosquitto*, void* self, int mid);
  static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);
  static void OnSubscribe(mosquitto*, void* self, int mid, int count, const int* granted);
  static void OnLog(mosquitto* client, void* self, int level, const char* line);

 private:
  // One event applied to the session of the sink `self` under its lock;
  // the waiters woken, and what the session reports written after the lock
  // is let go.
  template <typename Event>
  static void Apply(void* self, Event event);
};

}  // namespace cfg::mqtt
