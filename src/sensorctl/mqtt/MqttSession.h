#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "sensorctl/mqtt/BrokerLink.h"
#include "sensorctl/mqtt/PublishQueue.h"
#include "sensorctl/mqtt/SessionEvents.h"

namespace cfg::mqtt {

// What a session publishes, where, and how; all of it fixed at the start.
struct SessionSettings {
  std::string readingsTopic;
  std::string availabilityTopic;
  // With Home Assistant's discovery: the retained device config and its
  // topic, the topic of the config of its own that the temperature had in
  // earlier versions (migrated from when the broker still keeps one), and
  // where Home Assistant says "online" when it (re)starts.
  bool discovery = false;
  std::string discoveryTopic;
  std::string discoveryConfig;
  std::string entityDiscoveryTopic;
  std::string haStatusTopic;
  // Readings retained on their topic (the last one is the current one);
  // with an expiry (MQTT 5), the broker drops a retained one that old.
  bool retainReadings = true;
  int readingExpirySeconds = 0;
  std::size_t queueBound = 10000;
  std::size_t window = 32;  // readings handed to the library unacknowledged at most
  bool portAvailableAtStart = true;
  int reconnectDelayMinSeconds = 1;
  int reconnectDelayMaxSeconds = 30;
};

// The MQTT connection's states and transitions as plain code: readings
// queued and handed over in order, the availability, the discovery config,
// the reconnection delays and what is said about them. The library's
// adapter feeds it the library's events, one at a time (it is not
// thread-safe), and it asks the library for what to send through
// BrokerLink. It never blocks and makes no text of its own.
class MqttSession {
 public:
  enum class Phase { Starting, Running, StartFailed, Closing };
  using Clock = std::chrono::steady_clock;
  static constexpr auto DropReportInterval = std::chrono::seconds(5);

  MqttSession(SessionSettings settings, BrokerLink& link);

  // A reading's payload, from the monitor.
  void Deliver(std::string payload, Clock::time_point now, SessionReports& reports);
  // The port came or went: said at once when connected, otherwise at the next connection.
  void SetPortAvailable(bool available);

  // The broker's CONNACK: 0 accepted, else refused with that code.
  void ConnackArrived(int code, SessionReports& reports);
  void Disconnected() { connected_ = false; }
  void Acknowledged(int mid, SessionReports& reports);
  // The broker's SUBACK of subscription `mid`.
  void Subscribed(int mid, SessionReports& reports);
  // `retained`: kept by the broker from before the subscription.
  void MessageArrived(const std::string& topic, const std::string& payload, bool retained);

  // The library's loop failed; false when the loop is to end (closing, or
  // the first connection failed).
  bool LoopFailed(const LinkError& why);
  // The wait before the next attempt (seconds), said in `reports`; the
  // delay doubles for the one after, up to its limit.
  int NextAttempt(const LinkError& why, SessionReports& reports);
  // The first connection had no answer in time.
  void StartTimedOut(int timeoutMs);
  // A connection was asked for at `now` (the first, or a retry); it is
  // overdue once `limit` has passed without the broker's CONNACK.
  void AttemptMade(Clock::time_point now) { attemptSince_ = now, attempting_ = true; }
  bool AttemptOverdue(Clock::time_point now, std::chrono::milliseconds limit) const {
    return attempting_ && now - attemptSince_ >= limit;
  }

  // Closing: what was never acknowledged is said; "offline" is published
  // while connected (false when it could not be). Then nothing more is sent.
  void ReportUndelivered(SessionReports& reports) const;
  bool SayOffline();
  void BeginClosing() { phase_ = Phase::Closing; }

  Phase CurrentPhase() const { return phase_; }
  bool Connected() const { return connected_; }
  bool OfflineAcknowledged() const { return offlineAcknowledged_; }
  std::size_t Held() const { return queue_.Held(); }
  std::uint64_t DroppedTotal() const { return droppedTotal_; }
  const StartFailure& Failure() const { return failure_; }

 private:
  void Refused(int code);
  // After a CONNACK: the stale reading cleared, and the subscriptions, or
  // else the presence at once.
  void Announce(SessionReports& reports);
  void PublishPresence();
  void Present(SessionReports& reports);
  void HandOver(SessionReports& reports);
  bool Saying() const { return connected_ && phase_ == Phase::Running && offlineMid_ < 0 && presenceMid_ < 0; }

  const SessionSettings settings_;
  BrokerLink& link_;
  PublishQueue queue_;
  Phase phase_ = Phase::Starting;
  StartFailure failure_;
  bool connected_ = false;
  bool lostReported_ = false;
  // After a reconnection the library first sends again what it had in
  // flight; new readings wait for those, so that the order stays.
  bool resendFirst_ = false;
  int refusal_ = -1;  // the broker's code for the last refused login
  bool portAvailable_;
  bool staleReadingCleared_ = false;  // without retained readings, or with an expiry: the one a run before left
  std::size_t droppedInOutage_ = 0;
  std::uint64_t droppedTotal_ = 0;
  std::size_t droppedUnreported_ = 0;
  Clock::time_point lastDropReport_{};
  int offlineMid_ = -1;
  // With discovery, the subscription whose SUBACK says that whatever the
  // broker kept on the old config topic has arrived before it: until then
  // nothing is published (-1: not waiting).
  int presenceMid_ = -1;
  bool entityConfigKept_ = false;  // the broker had a config of the temperature's own
  bool offlineAcknowledged_ = false;
  int reconnectDelaySeconds_;
  bool attempting_ = false;
  Clock::time_point attemptSince_{};
};

}  // namespace cfg::mqtt
