#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sensorctl/core/ReadingSink.h"
#include "sensorctl/mqtt/MqttOptions.h"
#include "sensorctl/mqtt/MqttTopics.h"
#include "sensorctl/mqtt/MqttUrl.h"
#include "sensorctl/mqtt/PublishQueue.h"

struct mosquitto;
struct mosquitto_message;

namespace cfg::cli {

// Publishes readings through libmosquitto, QoS 1, retained (not with
// expire_after, as Home Assistant advises: a retained reading replayed at
// its restart would reset the expiry; the one an earlier run left is
// cleared at the first connection then). Deliver only
// queues and hands over to the library; the network work runs on a thread
// of the sink's own, which also reconnects with a doubling delay. That
// thread is ours rather than mosquitto_loop_start's because the library's
// loop gives up for good on some failures (a host name that does not
// resolve, a refused login), and a monitor must outlive a broker outage of
// any kind.
class MosquittoSink : public BrokerSink {
 public:
  // Readings handed to the library at a time, unacknowledged. They are the
  // ones a lost connection may deliver twice: the library sends them again
  // after reconnecting, and the broker may have had them already.
  static constexpr std::size_t InFlightWindow = 32;

  MosquittoSink(const MqttOptions& options, MqttEndpoint endpoint, MqttTopics topics);
  ~MosquittoSink() override;
  MosquittoSink(const MosquittoSink&) = delete;
  MosquittoSink& operator=(const MosquittoSink&) = delete;

  // Connects for the first time; false with `error` when that fails.
  bool Start(const std::optional<std::string>& password, std::string& error);

  void Deliver(const Reading& reading) override;
  BrokerStatus Status() const override;
  // Retained on the availability topic, and again after every reconnection.
  void SetPortAvailable(bool available) override;

  bool Connected() const;
  std::size_t Held() const;
  // Until every held reading is acknowledged; false on the time-out.
  bool WaitUntilDelivered(std::chrono::milliseconds timeout);

 private:
  enum class Phase { Starting, Running, StartFailed, Closing };

  static void OnConnect(mosquitto*, void* self, int result);
  static void OnDisconnect(mosquitto*, void* self, int result);
  static void OnPublish(mosquitto*, void* self, int mid);
  static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);

  // --mqtt-cafile, or else the system's CAs (port/SystemTrust.h).
  bool UseTrust(std::string& error);
  void Run();
  void HandleConnect(int result);
  void HandleDisconnect();
  void HandlePublish(int mid);
  void HandleMessage(const std::string& topic, const std::string& payload);
  // The discovery config (with --ha-discovery) and then the availability.
  void PublishPresence();
  bool RetainsReadings() const { return options_.expireAfterSeconds <= 0; }
  // Hands waiting readings to the library while the window allows.
  void HandOver(std::vector<std::string>& reports);
  void Close();
  std::string Describe(int result, int error) const;
  void Report(const std::vector<std::string>& lines) const;

  const MqttOptions options_;
  const MqttEndpoint endpoint_;
  const MqttTopics topics_;
  const std::string where_;  // host:port, for the messages
  mosquitto* client_ = nullptr;
  std::thread loop_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Phase phase_ = Phase::Starting;
  bool stop_ = false;
  bool connected_ = false;
  bool lostReported_ = false;
  // After a reconnection the library first sends again what it had in
  // flight; new readings wait for those, so that the order stays.
  bool resendFirst_ = false;
  std::string failure_;
  std::string refusal_;  // the broker's reason for the last refused login
  PublishQueue queue_;
  std::size_t droppedInOutage_ = 0;
  std::uint64_t droppedTotal_ = 0;
  bool portAvailable_ = true;
  bool staleStateCleared_ = false;  // with expire_after: the retained reading of a run before
  std::size_t droppedUnreported_ = 0;
  std::chrono::steady_clock::time_point lastDropReport_{};
  int offlineMid_ = -1;
  bool offlineAcknowledged_ = false;
  int reconnectDelaySeconds_;
};

}  // namespace cfg::cli
