#include "sensorctl/mqtt/MosquittoSink.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <cerrno>

#include "port/SocketConnection.h"
#include "port/ThreadSignals.h"
#include "sensorctl/core/Notice.h"
#include "sensorctl/formats/ReadingJson.h"
#include "sensorctl/mqtt/DiscoveryConfig.h"
#include "sensorctl/mqtt/MosquittoCallbacks.h"

namespace cfg::mqtt {
namespace {

constexpr int LoopTimeoutMs = 100;  // how soon the loop thread sees a request to stop
constexpr unsigned PresenceRoom = 8;  // in flight beside the readings: availability and discovery

std::string Where(const MqttEndpoint& endpoint) {
  return (endpoint.tls ? "mqtts://" : "mqtt://") + endpoint.host + ":" + std::to_string(endpoint.port);
}

SessionSettings SettingsFor(const MqttOptions& options, const MqttTopics& topics) {
  SessionSettings settings;
  settings.readingsTopic = topics.readings;
  settings.availabilityTopic = topics.availability;
  settings.discovery = options.haDiscovery;
  if (options.haDiscovery) {
    settings.discoveryTopic = topics.discovery;
    settings.discoveryConfig = DeviceConfigJson(options, topics);
    settings.entityDiscoveryTopic = topics.entityDiscovery;
    settings.haStatusTopic = topics.haStatus;
  }
  // Retained unless expire_after says when a reading is too old; under
  // MQTT 5 retained all the same, since the broker drops it at that age.
  const bool v5 = options.protocolVersion == MqttProtocol::V5;
  settings.retainReadings = options.expireAfterSeconds <= 0 || v5;
  settings.readingExpirySeconds = v5 ? options.expireAfterSeconds : 0;
  settings.queueBound = options.queueBound;
  settings.window = MosquittoSink::InFlightWindow;
  settings.portAvailableAtStart = options.portAvailableAtStart;
  settings.reconnectDelayMinSeconds = options.reconnectDelayMinSeconds;
  settings.reconnectDelayMaxSeconds = options.reconnectDelayMaxSeconds;
  return settings;
}

}  // namespace

MosquittoSink::MosquittoSink(const MqttOptions& options, MqttEndpoint endpoint, MqttTopics topics)
    : options_(options),
      endpoint_(std::move(endpoint)),
      topics_(std::move(topics)),
      words_(Where(endpoint_), endpoint_.host, endpoint_.tls, options.certfile, options.keyfile),
      session_(SettingsFor(options, topics_), *this) {}

MosquittoSink::~MosquittoSink() { Close(); }

core::Outcome MosquittoSink::Start(const std::optional<std::string>& password) {
  auto client = MakeMosquittoClient(options_, endpoint_, topics_, password, InFlightWindow + PresenceRoom, this,
                                    &MosquittoCallbacks::OnPassphrase);
  if (!client) return client.Failure();
  client_ = client.Take();
  MosquittoCallbacks::SetOn(client_.get());

  const int result =
      mosquitto_connect_async(client_.get(), endpoint_.host.c_str(), endpoint_.port, options_.keepAliveSeconds);
  if (result != MOSQ_ERR_SUCCESS) {
    const std::string why = words_.Describe({result, errno, -1, diagnosis_.Problem()});
    return core::Outcome::Failure(core::BrokerUnavailable, "MQTT: cannot connect to " + Where(endpoint_) + ": " + why);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    session_.AttemptMade(MqttSession::Clock::now());
  }
  loop_ = std::thread(&MosquittoSink::Run, this);
  return WaitForFirstConnection();
}

core::Outcome MosquittoSink::WaitForFirstConnection() {
  std::unique_lock<std::mutex> lock(mutex_);
  const bool answered = changed_.wait_for(lock, std::chrono::milliseconds(options_.connectTimeoutMs), [this] {
    return session_.CurrentPhase() != MqttSession::Phase::Starting;
  });
  if (!answered) session_.StartTimedOut(options_.connectTimeoutMs);
  if (session_.CurrentPhase() != MqttSession::Phase::StartFailed) return {};
  const StartFailure failure = session_.Failure();
  stop_ = true;
  lock.unlock();
  changed_.notify_all();
  loop_.join();
  return core::Outcome::Failure(core::BrokerUnavailable, words_.Failure(failure));
}

void MosquittoSink::Deliver(const core::Reading& reading) {
  std::string payload = formats::ReadingJson(reading, options_.utc);
  SessionReports reports;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    session_.Deliver(std::move(payload), MqttSession::Clock::now(), reports);
  }
  Report(reports);
}

BrokerStatus MosquittoSink::Status() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return {session_.Connected(), session_.DroppedTotal()};
}

void MosquittoSink::SetPortAvailable(bool available) {
  std::lock_guard<std::mutex> lock(mutex_);
  session_.SetPortAvailable(available);
}

bool MosquittoSink::Connected() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return session_.Connected();
}

std::size_t MosquittoSink::Held() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return session_.Held();
}

bool MosquittoSink::WaitUntilDelivered(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return session_.Held() == 0; });
}

BrokerLink::Sent MosquittoSink::Publish(const std::string& topic, const std::string& payload, bool retain,
                                        int expirySeconds) {
  Sent sent;
  mosquitto_property* properties = nullptr;
  if (expirySeconds > 0)
    mosquitto_property_add_int32(&properties, MQTT_PROP_MESSAGE_EXPIRY_INTERVAL, static_cast<uint32_t>(expirySeconds));
  sent.code = mosquitto_publish_v5(client_.get(), &sent.mid, topic.c_str(), static_cast<int>(payload.size()),
                                   payload.data(), 1, retain, properties);
  mosquitto_property_free_all(&properties);
  sent.outcome = sent.code == MOSQ_ERR_SUCCESS   ? BrokerLink::Outcome::Sent
                 : sent.code == MOSQ_ERR_NO_CONN ? BrokerLink::Outcome::NoConnection
                                                 : BrokerLink::Outcome::Failed;
  return sent;
}

int MosquittoSink::Subscribe(const std::string& topic, int qos) {
  int mid = -1;
  mosquitto_subscribe(client_.get(), &mid, topic.c_str(), qos);
  return mid;
}

void MosquittoSink::Run() {
  // A broker that goes away in the middle of a write must not end the
  // monitor: OpenSSL writes to the socket without MSG_NOSIGNAL, and once
  // connected every network write happens on this thread.
  cfg::IgnoreBrokenPipesOnThisThread();
  while (true) {
    const int result = mosquitto_loop(client_.get(), LoopTimeoutMs, 1);
    LinkError why{result, errno, -1, diagnosis_.Problem()};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_ || session_.CurrentPhase() == MqttSession::Phase::StartFailed) return;
      // Closing goes on looping until Close says stop: the library only
      // queues the DISCONNECT that Close asks for, and this thread writes it.
      // Gone without it, the broker would publish the last will ("offline"
      // a second time) when the socket closes.
      if (result == MOSQ_ERR_SUCCESS) {
        const std::optional<LinkError> failed = AttemptFailure();
        if (!failed) continue;
        why = *failed;
      }
      if (!session_.LoopFailed(why)) {
        changed_.notify_all();
        return;
      }
    }
    if (!Reconnect(why)) return;
  }
}

bool MosquittoSink::Reconnect(LinkError why) {
  while (true) {
    SessionReports reports;
    std::unique_lock<std::mutex> lock(mutex_);
    const int delay = session_.NextAttempt(why, reports);
    lock.unlock();
    Report(reports);
    lock.lock();
    if (changed_.wait_for(lock, std::chrono::seconds(delay),
                          [this] { return stop_ || session_.CurrentPhase() == MqttSession::Phase::Closing; }))
      return false;
    session_.AttemptMade(MqttSession::Clock::now());
    lock.unlock();
    diagnosis_.Clear();
    const int again = mosquitto_reconnect_async(client_.get());
    if (again == MOSQ_ERR_SUCCESS) return true;
    why = {again, errno, -1, diagnosis_.Problem()};
  }
}

std::optional<LinkError> MosquittoSink::AttemptFailure() {
  if (session_.Connected()) return std::nullopt;
  // Over TLS, libmosquitto 2.0 takes a refused connect for a handshake
  // still under way and retries it until the keep-alive runs out (30 s):
  // the socket says it at once.
  int error = 0;
  const int socket = mosquitto_socket(client_.get());
  if (socket >= 0 && cfg::ConnectionOf(socket, error) == cfg::SocketConnection::Failed) {
    return error != 0 ? LinkError{MOSQ_ERR_ERRNO, error, -1, diagnosis_.Problem()}
                      : LinkError{MOSQ_ERR_CONN_LOST, 0, -1, diagnosis_.Problem()};
  }
  // A peer that takes the connection and never answers. The first attempt
  // has its own limit in WaitForFirstConnection, with its own words: two
  // timers at one limit would leave it to chance which one the user reads.
  if (session_.CurrentPhase() == MqttSession::Phase::Starting) return std::nullopt;
  if (!session_.AttemptOverdue(MqttSession::Clock::now(), std::chrono::milliseconds(options_.connectTimeoutMs)))
    return std::nullopt;
  return LinkError{NoAnswerInTime, 0, -1};
}

void MosquittoSink::Close() {
  if (!loop_.joinable()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.closeTimeoutMs);
  if (session_.Connected())
    changed_.wait_until(lock, deadline, [this] { return session_.Held() == 0 || !session_.Connected(); });
  SessionReports reports;
  session_.ReportUndelivered(reports);
  if (session_.SayOffline()) {
    changed_.wait_until(lock, deadline + std::chrono::seconds(1),
                        [this] { return session_.OfflineAcknowledged() || !session_.Connected(); });
  }
  session_.BeginClosing();
  const bool wasConnected = session_.Connected();
  lock.unlock();
  if (wasConnected) {
    mosquitto_disconnect(client_.get());
    lock.lock();
    changed_.wait_for(lock, std::chrono::seconds(1), [this] { return !session_.Connected(); });
    lock.unlock();
  }
  {
    std::lock_guard<std::mutex> stopLock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  loop_.join();
  Report(reports);
}

void MosquittoSink::Report(const SessionReports& reports) const {
  for (const auto& report : reports) {
    const std::string line = words_.Line(report);
    if (options_.report) {
      options_.report(line);
    } else {
      core::Notice("", line);
    }
  }
}

}  // namespace cfg::mqtt
