#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "sensorctl/core/Outcome.h"
#include "sensorctl/mqtt/BrokerLink.h"
#include "sensorctl/mqtt/MosquittoClient.h"
#include "sensorctl/mqtt/MosquittoReports.h"
#include "sensorctl/mqtt/MqttSink.h"
#include "sensorctl/mqtt/MqttOptions.h"
#include "sensorctl/mqtt/MqttSession.h"
#include "sensorctl/mqtt/MqttTopics.h"
#include "sensorctl/mqtt/MqttUrl.h"
#include "sensorctl/mqtt/TlsDiagnosis.h"

namespace cfg::mqtt {

// Publishes readings through libmosquitto, QoS 1, retained (under MQTT
// 3.1.1 not with expire_after, as Home Assistant advises: a retained
// reading replayed at its restart would reset the expiry; the one an
// earlier run left is cleared at the first connection then. Under MQTT 5
// a retained reading carries expire_after as its message expiry). The connection's logic is the
// session's (MqttSession.h); this is its adapter to the library: it turns
// the library's callbacks into the session's events under one lock, and
// writes what the session reports after the lock is let go. Deliver only
// queues and hands over to the library; the network work runs on a thread
// of the sink's own, which also reconnects with a doubling delay. That
// thread is ours rather than mosquitto_loop_start's because the library's
// loop gives up for good on some failures (a host name that does not
// resolve, a refused login), and a monitor must outlive a broker outage of
// any kind.
class MosquittoSink : public BrokerSink, private BrokerLink {
 public:
  // Readings handed to the library at a time, unacknowledged. They are the
  // ones a lost connection may deliver twice: the library sends them again
  // after reconnecting, and the broker may have had them already.
  static constexpr std::size_t InFlightWindow = 32;

  MosquittoSink(const MqttOptions& options, MqttEndpoint endpoint, MqttTopics topics);
  ~MosquittoSink() override;
  MosquittoSink(const MosquittoSink&) = delete;
  MosquittoSink& operator=(const MosquittoSink&) = delete;

  // Connects for the first time; a failure (BrokerUnavailable) when that fails.
  core::Outcome Start(const std::optional<std::string>& password);

  void Deliver(const core::Reading& reading) override;
  BrokerStatus Status() const override;
  // Retained on the availability topic, and again after every reconnection.
  void SetPortAvailable(bool available) override;

  bool Connected() const;
  std::size_t Held() const;
  // Until every held reading is acknowledged; false on the time-out.
  bool WaitUntilDelivered(std::chrono::milliseconds timeout);

 private:
  friend struct MosquittoCallbacks;  // the library's callbacks, into the session under the lock

  // BrokerLink, called by the session under the lock.
  Sent Publish(const std::string& topic, const std::string& payload, bool retain, int expirySeconds) override;
  int Subscribe(const std::string& topic, int qos) override;

  core::Outcome WaitForFirstConnection();
  void Run();
  // Under the lock: why the connection asked for can no longer come, or
  // nothing while it still may.
  std::optional<LinkError> AttemptFailure();
  // Waits and tries again until connected; false when closing ends it.
  bool Reconnect(LinkError why);
  void Close();
  void Report(const SessionReports& reports) const;

  const MqttOptions options_;
  const MqttEndpoint endpoint_;
  const MqttTopics topics_;
  const MosquittoReports words_;
  TlsDiagnosis diagnosis_;
  MosquittoHandle client_{nullptr, &DestroyMosquittoClient};
  std::thread loop_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  MqttSession session_;
  bool stop_ = false;  // the loop thread is to end
};

}  // namespace cfg::mqtt
