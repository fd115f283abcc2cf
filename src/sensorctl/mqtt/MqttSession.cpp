#include "sensorctl/mqtt/MqttSession.h"

#include <algorithm>
#include <utility>

#include "sensorctl/mqtt/DiscoveryConfig.h"
#include "sensorctl/mqtt/MqttTopics.h"

namespace cfg::mqtt {

MqttSession::MqttSession(SessionSettings settings, BrokerLink& link)
    : settings_(std::move(settings)),
      link_(link),
      queue_(settings_.queueBound, settings_.window),
      portAvailable_(settings_.portAvailableAtStart),
      reconnectDelaySeconds_(std::max(1, settings_.reconnectDelayMinSeconds)) {}

void MqttSession::Deliver(std::string payload, Clock::time_point now, SessionReports& reports) {
  if (phase_ != Phase::Running) return;
  const std::size_t dropped = queue_.Push(std::move(payload));
  if (dropped > 0) {
    droppedInOutage_ += dropped;
    droppedTotal_ += dropped;
    droppedUnreported_ += dropped;
    if (now - lastDropReport_ >= DropReportInterval) {
      SessionReport report{SessionReport::Kind::Dropped};
      report.held = queue_.Held();
      report.count = droppedUnreported_;
      report.total = droppedInOutage_;
      reports.push_back(report);
      droppedUnreported_ = 0;
      lastDropReport_ = now;
    }
  }
  if (connected_) HandOver(reports);
}

void MqttSession::SetPortAvailable(bool available) {
  if (portAvailable_ == available) return;
  portAvailable_ = available;
  if (Saying()) link_.Publish(settings_.availabilityTopic, available ? OnlinePayload : OfflinePayload, true);
}

void MqttSession::ConnackArrived(int code, SessionReports& reports) {
  if (code != 0) return Refused(code);
  // Too late: the start has failed, and a monitor that ends with exit code 7 publishes nothing.
  if (phase_ == Phase::StartFailed) return;
  if (phase_ == Phase::Running) {
    SessionReport report{SessionReport::Kind::Reconnected};
    report.count = droppedInOutage_;
    report.held = queue_.Held();
    reports.push_back(report);
  }
  if (phase_ == Phase::Starting) phase_ = Phase::Running;
  connected_ = true;
  attempting_ = false;
  resendFirst_ = queue_.InFlight() > 0;
  lostReported_ = false;
  droppedInOutage_ = 0;
  refusal_ = -1;
  reconnectDelaySeconds_ = std::max(1, settings_.reconnectDelayMinSeconds);
  Announce(reports);
}

void MqttSession::Refused(int code) {
  refusal_ = code;
  if (phase_ != Phase::Starting) return;
  phase_ = Phase::StartFailed;
  failure_ = {StartFailure::Kind::Refused, LinkError{0, 0, code}, 0};
}

void MqttSession::Announce(SessionReports& reports) {
  // Cleared once, before the config: no subscriber is to take an old
  // reading for a fresh one (nor, with an expiry, one a run before left
  // retained without any).
  if ((!settings_.retainReadings || settings_.readingExpirySeconds > 0) && !staleReadingCleared_) {
    link_.Publish(settings_.readingsTopic, std::string(), true);
    staleReadingCleared_ = true;
  }
  if (!settings_.discovery) return Present(reports);
  // Home Assistant says "online" there when it starts, and wants the
  // discovery config again then. A clean session: subscribed anew each
  // time, and before the config goes out, so that whoever has seen the
  // config knows the subscription stands (the broker keeps a client's
  // order). The old config topic first: the broker sends what it keeps
  // there (QoS 0, so nothing holds it up) before the second SUBACK.
  link_.Subscribe(settings_.entityDiscoveryTopic, 0);
  entityConfigKept_ = false;
  presenceMid_ = link_.Subscribe(settings_.haStatusTopic, 1);
  if (presenceMid_ < 0) Present(reports);  // refused by the library: no SUBACK to wait for
}

void MqttSession::Subscribed(int mid, SessionReports& reports) {
  if (mid != presenceMid_ || presenceMid_ < 0) return;
  presenceMid_ = -1;
  if (connected_ && phase_ == Phase::Running) Present(reports);
}

// Again on every connection, retained, so that nothing depends on what the
// broker kept; then the readings.
void MqttSession::Present(SessionReports& reports) {
  // Home Assistant's migration: the old config says "migrate" (the entity
  // stays, with its history), the device config takes the entity over, and
  // the old topic is cleared, so that nothing kept there brings the old
  // entity back.
  const bool migrate = entityConfigKept_;
  if (migrate) link_.Publish(settings_.entityDiscoveryTopic, MigrateDiscoveryPayload, true);
  PublishPresence();
  if (migrate) link_.Publish(settings_.entityDiscoveryTopic, std::string(), true);
  entityConfigKept_ = false;
  HandOver(reports);
}

void MqttSession::PublishPresence() {
  // Discovery before availability, as Home Assistant wants them.
  if (settings_.discovery) link_.Publish(settings_.discoveryTopic, settings_.discoveryConfig, true);
  link_.Publish(settings_.availabilityTopic, portAvailable_ ? OnlinePayload : OfflinePayload, true);
}

void MqttSession::Acknowledged(int mid, SessionReports& reports) {
  if (mid == offlineMid_) offlineAcknowledged_ = true;
  if (queue_.Acknowledged(mid) && connected_) HandOver(reports);
}

void MqttSession::MessageArrived(const std::string& topic, const std::string& payload, bool retained) {
  if (!settings_.discovery) return;
  if (topic == settings_.entityDiscoveryTopic) {
    if (presenceMid_ >= 0 && retained && !payload.empty()) entityConfigKept_ = true;
    return;
  }
  if (topic != settings_.haStatusTopic || payload != OnlinePayload) return;
  // Once closing has said "offline", nothing says "online" again.
  if (Saying()) PublishPresence();
}

void MqttSession::HandOver(SessionReports& reports) {
  if (presenceMid_ >= 0) return;  // after the presence
  if (resendFirst_) {
    if (queue_.InFlight() > 0) return;
    resendFirst_ = false;
  }
  while (queue_.CanHandOver()) {
    const BrokerLink::Sent sent = link_.Publish(settings_.readingsTopic, queue_.Front(), settings_.retainReadings,
                                                settings_.readingExpirySeconds);
    if (sent.outcome == BrokerLink::Outcome::Sent) {
      queue_.HandedOver(sent.mid);
    } else if (sent.outcome == BrokerLink::Outcome::NoConnection) {
      // The library keeps a QoS 1 message that it could not send and sends
      // it after reconnecting: this one is handed over all the same, and
      // the rest wait here.
      queue_.HandedOver(sent.mid);
      connected_ = false;
      return;
    } else {
      SessionReport report{SessionReport::Kind::PublishFailed};
      report.why.code = sent.code;
      reports.push_back(report);
      queue_.DropFront();
    }
  }
}

bool MqttSession::LoopFailed(const LinkError& why) {
  if (phase_ == Phase::Closing || phase_ == Phase::StartFailed) return false;
  connected_ = false;
  attempting_ = false;
  presenceMid_ = -1;
  if (phase_ == Phase::Starting) {
    phase_ = Phase::StartFailed;
    failure_ = {StartFailure::Kind::CannotConnect, why, 0};
    return false;
  }
  return true;
}

int MqttSession::NextAttempt(const LinkError& why, SessionReports& reports) {
  const int delay = reconnectDelaySeconds_;
  SessionReport report{lostReported_ ? SessionReport::Kind::CannotReconnect : SessionReport::Kind::Lost};
  report.why = why;
  report.why.refusal = refusal_;
  report.delay = delay;
  report.held = queue_.Held();
  report.bound = queue_.Bound();
  reports.push_back(report);
  lostReported_ = true;
  reconnectDelaySeconds_ = std::min(std::max(1, settings_.reconnectDelayMaxSeconds), delay * 2);
  return delay;
}

void MqttSession::StartTimedOut(int timeoutMs) {
  if (phase_ != Phase::Starting) return;
  phase_ = Phase::StartFailed;
  failure_ = {StartFailure::Kind::NoAnswer, LinkError{}, timeoutMs};
}

void MqttSession::ReportUndelivered(SessionReports& reports) const {
  if (queue_.Held() == 0) return;
  SessionReport report{SessionReport::Kind::NotDelivered};
  report.held = queue_.Held();
  reports.push_back(report);
}

bool MqttSession::SayOffline() {
  if (!connected_) return false;
  // The last will is for a monitor that dies; one that closes says so itself.
  const BrokerLink::Sent sent = link_.Publish(settings_.availabilityTopic, OfflinePayload, true);
  if (sent.outcome != BrokerLink::Outcome::Sent) return false;
  offlineMid_ = sent.mid;
  return true;
}

}  // namespace cfg::mqtt
