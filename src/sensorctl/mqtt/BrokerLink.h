#pragma once

#include <string>

namespace cfg::mqtt {

// What the MQTT session asks of the client library, and no more: the
// session's logic (MqttSession.h) runs against this, the library's adapter
// (MosquittoSink.h) implements it, and the session's tests fake it.
class BrokerLink {
 public:
  enum class Outcome {
    Sent,          // handed to the library as message `mid`
    NoConnection,  // the connection went just now; the library keeps a QoS 1 message and sends it later
    Failed,        // refused for good (`code` says why)
  };
  struct Sent {
    Outcome outcome = Outcome::Sent;
    int mid = 0;
    int code = 0;  // the library's own, for the message the adapter writes
  };

  virtual ~BrokerLink() = default;
  // QoS 1. `expirySeconds` > 0: the broker drops the message after that
  // long (MQTT 5's message expiry; ignored under 3.1.1). An empty payload
  // with `retain` clears what the broker keeps on the topic.
  virtual Sent Publish(const std::string& topic, const std::string& payload, bool retain,
                       int expirySeconds = 0) = 0;
  // Returns the subscription's message id; `qos` 0 or 1.
  virtual int Subscribe(const std::string& topic, int qos) = 0;
};

}  // namespace cfg::mqtt
