#include "sensorctl/mqtt/MosquittoSink.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "port/ErrorText.h"
#include "port/SystemTrust.h"
#include "port/ThreadSignals.h"
#include "sensorctl/formats/ReadingJson.h"

namespace cfg::cli {
namespace {

constexpr int PublishQos = 1;
constexpr int LoopTimeoutMs = 100;  // how soon the loop thread sees a request to stop
constexpr auto DropReportInterval = std::chrono::seconds(5);

void InitLibraryOnce() {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

std::string Plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

MosquittoSink::MosquittoSink(const MqttOptions& options, MqttEndpoint endpoint, MqttTopics topics)
    : options_(options),
      endpoint_(std::move(endpoint)),
      topics_(std::move(topics)),
      where_((endpoint_.tls ? "mqtts://" : "mqtt://") + endpoint_.host + ":" + std::to_string(endpoint_.port)),
      queue_(options.queueBound, InFlightWindow),
      portAvailable_(options.portAvailableAtStart),
      reconnectDelaySeconds_(std::max(1, options.reconnectDelayMinSeconds)) {}

MosquittoSink::~MosquittoSink() {
  Close();
  if (client_) mosquitto_destroy(client_);
}

bool MosquittoSink::Start(const std::optional<std::string>& password, std::string& error) {
  InitLibraryOnce();
  // A clean session and an id of the library's making: two monitors with the
  // same --name must not push each other off the broker.
  client_ = mosquitto_new(nullptr, true, this);
  if (!client_) {
    error = "MQTT: cannot create a client: " + cfg::ErrorText(errno);
    return false;
  }
  mosquitto_threaded_set(client_, true);
  mosquitto_max_inflight_messages_set(client_, InFlightWindow + 8);  // room for availability and discovery
  mosquitto_connect_callback_set(client_, &MosquittoSink::OnConnect);
  mosquitto_disconnect_callback_set(client_, &MosquittoSink::OnDisconnect);
  mosquitto_publish_callback_set(client_, &MosquittoSink::OnPublish);
  mosquitto_message_callback_set(client_, &MosquittoSink::OnMessage);

  int result = mosquitto_will_set(client_, topics_.availability.c_str(), static_cast<int>(std::strlen(OfflinePayload)),
                                  OfflinePayload, PublishQos, true);
  if (result == MOSQ_ERR_SUCCESS && !endpoint_.user.empty()) {
    result = mosquitto_username_pw_set(client_, endpoint_.user.c_str(), password ? password->c_str() : nullptr);
  }
  if (result != MOSQ_ERR_SUCCESS) {
    error = "MQTT: " + std::string(mosquitto_strerror(result));
    return false;
  }
  if (endpoint_.tls && !UseTrust(error)) return false;

  result = mosquitto_connect_async(client_, endpoint_.host.c_str(), endpoint_.port, options_.keepAliveSeconds);
  if (result != MOSQ_ERR_SUCCESS) {
    error = "MQTT: cannot connect to " + where_ + ": " + Describe(result, errno);
    return false;
  }
  loop_ = std::thread(&MosquittoSink::Run, this);

  std::unique_lock<std::mutex> lock(mutex_);
  const bool answered = changed_.wait_for(lock, std::chrono::milliseconds(options_.connectTimeoutMs),
                                          [this] { return phase_ != Phase::Starting; });
  if (!answered) {
    phase_ = Phase::StartFailed;
    failure_ = "MQTT: no answer from the broker at " + where_ + " within " +
               std::to_string(options_.connectTimeoutMs / 1000.0).substr(0, 4) + " s";
  }
  if (phase_ == Phase::StartFailed) {
    error = failure_;
    stop_ = true;
    lock.unlock();
    changed_.notify_all();
    loop_.join();
    return false;
  }
  return true;
}

bool MosquittoSink::UseTrust(std::string& error) {
  if (!options_.cafile.empty()) {
    const int result = mosquitto_tls_set(client_, options_.cafile.c_str(), nullptr, nullptr, nullptr, nullptr);
    if (result == MOSQ_ERR_SUCCESS) return true;
    error = "--mqtt-cafile " + options_.cafile + ": cannot be used (" + mosquitto_strerror(result) + ")";
    return false;
  }
  std::string why;
  const auto system = cfg::OpenSystemTrust(endpoint_.host, why);
  if (!system) {
    error = "MQTT: the system's CA certificates cannot be used (" + why + ")";
    return false;
  }
  int result = MOSQ_ERR_SUCCESS;
  if (system->SslContext()) {
    // A context that checks the broker by itself; the library takes its own reference.
    result = mosquitto_int_option(client_, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
    if (result == MOSQ_ERR_SUCCESS) result = mosquitto_void_option(client_, MOSQ_OPT_SSL_CTX, system->SslContext());
  } else {
    result = mosquitto_tls_set(client_, nullptr, system->Folder().c_str(), nullptr, nullptr, nullptr);
  }
  if (result == MOSQ_ERR_SUCCESS) return true;
  error = "MQTT: the system's CA certificates cannot be used (" + std::string(mosquitto_strerror(result)) + ")";
  return false;
}

void MosquittoSink::Deliver(const Reading& reading) {
  std::string payload = ReadingJson(reading, options_.utc);
  std::vector<std::string> reports;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (phase_ != Phase::Running) return;
    const std::size_t dropped = queue_.Push(std::move(payload));
    if (dropped > 0) {
      droppedInOutage_ += dropped;
      droppedTotal_ += dropped;
      droppedUnreported_ += dropped;
      const auto now = std::chrono::steady_clock::now();
      if (now - lastDropReport_ >= DropReportInterval) {
        reports.push_back("MQTT: " + Plural(queue_.Held(), "reading", "readings") + " held for " + where_ +
                          " (the bound): dropped the " + Plural(droppedUnreported_, "oldest reading", "oldest readings") +
                          ", " + std::to_string(droppedInOutage_) + " since the broker was last reachable");
        droppedUnreported_ = 0;
        lastDropReport_ = now;
      }
    }
    if (connected_) HandOver(reports);
  }
  Report(reports);
}

BrokerStatus MosquittoSink::Status() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return {connected_, droppedTotal_};
}

void MosquittoSink::SetPortAvailable(bool available) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (portAvailable_ == available) return;
  portAvailable_ = available;
  // While disconnected the next connection says it.
  if (connected_ && phase_ == Phase::Running && offlineMid_ < 0) {
    const char* payload = available ? OnlinePayload : OfflinePayload;
    mosquitto_publish(client_, nullptr, topics_.availability.c_str(), static_cast<int>(std::strlen(payload)),
                      payload, PublishQos, true);
  }
}

bool MosquittoSink::Connected() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connected_;
}

std::size_t MosquittoSink::Held() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.Held();
}

bool MosquittoSink::WaitUntilDelivered(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return queue_.Held() == 0; });
}

void MosquittoSink::OnConnect(mosquitto*, void* self, int result) {
  static_cast<MosquittoSink*>(self)->HandleConnect(result);
}

void MosquittoSink::OnDisconnect(mosquitto*, void* self, int) {
  static_cast<MosquittoSink*>(self)->HandleDisconnect();
}

void MosquittoSink::OnPublish(mosquitto*, void* self, int mid) {
  static_cast<MosquittoSink*>(self)->HandlePublish(mid);
}

void MosquittoSink::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
  const char* payload = static_cast<const char*>(message->payload);
  static_cast<MosquittoSink*>(self)->HandleMessage(
      message->topic, std::string(payload ? payload : "", static_cast<std::size_t>(message->payloadlen)));
}

void MosquittoSink::HandleConnect(int result) {
  std::vector<std::string> reports;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (result != 0) {
      refusal_ = mosquitto_connack_string(result);
      if (result == 4 || result == 5) refusal_ += " (check --mqtt-user and the password)";
      if (phase_ == Phase::Starting) {
        phase_ = Phase::StartFailed;
        failure_ = "MQTT: the broker at " + where_ + " refused the connection: " + refusal_;
        changed_.notify_all();
      }
      return;
    }
    if (phase_ == Phase::Running) {
      reports.push_back("MQTT: reconnected to " + where_ + "; " +
                        Plural(droppedInOutage_, "reading was", "readings were") + " dropped meanwhile, " +
                        Plural(queue_.Held(), "held reading follows", "held readings follow"));
    }
    if (phase_ == Phase::Starting) phase_ = Phase::Running;
    connected_ = true;
    resendFirst_ = queue_.InFlight() > 0;
    lostReported_ = false;
    droppedInOutage_ = 0;
    refusal_.clear();
    reconnectDelaySeconds_ = std::max(1, options_.reconnectDelayMinSeconds);

    // Home Assistant says "online" there when it starts, and wants the
    // discovery config again then. A clean session: subscribed anew each
    // time, and before the config goes out, so that whoever has seen the
    // config knows the subscription stands (the broker keeps a client's order).
    if (options_.haDiscovery)
      mosquitto_subscribe(client_, nullptr, topics_.haStatus.c_str(), PublishQos);
    // Cleared once, before the config: no subscriber is to take an old
    // reading for a fresh one.
    if (!RetainsReadings() && !staleStateCleared_) {
      mosquitto_publish(client_, nullptr, topics_.readings.c_str(), 0, nullptr, PublishQos, true);
      staleStateCleared_ = true;
    }
    // Again on every connection, retained, so that nothing depends on what
    // the broker kept.
    PublishPresence();
    HandOver(reports);
    changed_.notify_all();
  }
  Report(reports);
}

void MosquittoSink::PublishPresence() {
  // Discovery before availability, as Home Assistant wants them.
  if (options_.haDiscovery) {
    const std::string config = DiscoveryConfigJson(options_, topics_);
    mosquitto_publish(client_, nullptr, topics_.discovery.c_str(), static_cast<int>(config.size()),
                      config.data(), PublishQos, true);
  }
  const char* availability = portAvailable_ ? OnlinePayload : OfflinePayload;
  mosquitto_publish(client_, nullptr, topics_.availability.c_str(), static_cast<int>(std::strlen(availability)),
                    availability, PublishQos, true);
}

void MosquittoSink::HandleMessage(const std::string& topic, const std::string& payload) {
  if (!options_.haDiscovery || topic != topics_.haStatus || payload != OnlinePayload) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Once closing has said "offline", nothing says "online" again.
  if (connected_ && phase_ == Phase::Running && offlineMid_ < 0) PublishPresence();
}

void MosquittoSink::HandleDisconnect() {
  std::lock_guard<std::mutex> lock(mutex_);
  connected_ = false;
  changed_.notify_all();
}

void MosquittoSink::HandlePublish(int mid) {
  std::vector<std::string> reports;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (mid == offlineMid_) offlineAcknowledged_ = true;
    if (queue_.Acknowledged(mid) && connected_) HandOver(reports);
    changed_.notify_all();
  }
  Report(reports);
}

void MosquittoSink::HandOver(std::vector<std::string>& reports) {
  if (resendFirst_) {
    if (queue_.InFlight() > 0) return;
    resendFirst_ = false;
  }
  while (queue_.CanHandOver()) {
    const std::string& payload = queue_.Front();
    int mid = 0;
    // Retained unless expire_after says when a reading is too old: the
    // last one the broker has is the latest.
    const int result = mosquitto_publish(client_, &mid, topics_.readings.c_str(), static_cast<int>(payload.size()),
                                         payload.data(), PublishQos, RetainsReadings());
    if (result == MOSQ_ERR_SUCCESS) {
      queue_.HandedOver(mid);
    } else if (result == MOSQ_ERR_NO_CONN) {
      // The connection went just now. The library keeps QoS 1 messages that
      // it could not send and sends them after reconnecting: this one is
      // handed over all the same, and the rest wait here.
      queue_.HandedOver(mid);
      connected_ = false;
      return;
    } else {
      reports.push_back("MQTT: a reading cannot be published (" + std::string(mosquitto_strerror(result)) +
                        ") and is dropped");
      queue_.DropFront();
    }
  }
}

void MosquittoSink::Run() {
  // A broker that goes away in the middle of a write must not end the
  // monitor: OpenSSL writes to the socket without MSG_NOSIGNAL, and once
  // connected every network write happens on this thread.
  cfg::IgnoreBrokenPipesOnThisThread();
  while (true) {
    const int result = mosquitto_loop(client_, LoopTimeoutMs, 1);
    const int error = errno;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_ || phase_ == Phase::StartFailed) return;
      // Closing goes on looping until Close says stop: the library only
      // queues the DISCONNECT that Close asks for, and this thread writes it.
      // Gone without it, the broker would publish the last will ("offline"
      // a second time) when the socket closes.
      if (result == MOSQ_ERR_SUCCESS) continue;
      if (phase_ == Phase::Closing) return;
      connected_ = false;
      if (phase_ == Phase::Starting) {
        phase_ = Phase::StartFailed;
        // Where the library connects without waiting (Windows), a refused
        // connection shows only as one that ended before any answer.
        failure_ = "MQTT: cannot connect to " + where_ + ": " +
                   (result == MOSQ_ERR_CONN_LOST
                        ? std::string("the connection ended before the broker answered (is a broker listening "
                                      "there? does the port want mqtts://?)")
                        : Describe(result, error));
        changed_.notify_all();
        return;
      }
    }
    std::string why = Describe(result, error);
    while (true) {
      std::vector<std::string> reports;
      std::unique_lock<std::mutex> lock(mutex_);
      const int delay = reconnectDelaySeconds_;
      if (!lostReported_) {
        reports.push_back("MQTT: lost the connection to " + where_ + " (" + why + "); readings are kept (" +
                          std::to_string(queue_.Held()) + " now, at most " + std::to_string(queue_.Bound()) +
                          ") and the connection retried, next in " + std::to_string(delay) + " s");
        lostReported_ = true;
      } else {
        reports.push_back("MQTT: cannot reconnect to " + where_ + " (" + why + "); next attempt in " +
                          std::to_string(delay) + " s, " + std::to_string(queue_.Held()) + " readings held");
      }
      lock.unlock();
      Report(reports);
      lock.lock();
      if (changed_.wait_for(lock, std::chrono::seconds(delay), [this] { return stop_ || phase_ == Phase::Closing; })) {
        return;
      }
      reconnectDelaySeconds_ = std::min(std::max(1, options_.reconnectDelayMaxSeconds), delay * 2);
      lock.unlock();
      const int again = mosquitto_reconnect_async(client_);
      if (again == MOSQ_ERR_SUCCESS) break;
      why = Describe(again, errno);
    }
  }
}

void MosquittoSink::Close() {
  if (!loop_.joinable()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.closeTimeoutMs);
  if (connected_) changed_.wait_until(lock, deadline, [this] { return queue_.Held() == 0 || !connected_; });
  std::vector<std::string> reports;
  if (queue_.Held() > 0) {
    reports.push_back("MQTT: " + Plural(queue_.Held(), "reading was", "readings were") + " not delivered to " +
                      where_ + " before closing");
  }
  if (connected_) {
    // The last will is for a monitor that dies; one that closes says so itself.
    int mid = 0;
    if (mosquitto_publish(client_, &mid, topics_.availability.c_str(), static_cast<int>(std::strlen(OfflinePayload)),
                          OfflinePayload, PublishQos, true) == MOSQ_ERR_SUCCESS) {
      offlineMid_ = mid;
      changed_.wait_until(lock, deadline + std::chrono::seconds(1),
                          [this] { return offlineAcknowledged_ || !connected_; });
    }
  }
  phase_ = Phase::Closing;
  const bool wasConnected = connected_;
  lock.unlock();
  if (wasConnected) {
    mosquitto_disconnect(client_);
    lock.lock();
    changed_.wait_for(lock, std::chrono::seconds(1), [this] { return !connected_; });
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

std::string MosquittoSink::Describe(int result, int error) const {
  switch (result) {
    case MOSQ_ERR_ERRNO:
      return cfg::ErrorText(error);
    case MOSQ_ERR_EAI:
      return "the host name cannot be resolved";
    case MOSQ_ERR_CONN_LOST:
      return endpoint_.tls ? "the connection was lost" : "the connection was lost (does the port want mqtts://?)";
    case MOSQ_ERR_TLS:
      return "TLS failed: the broker's certificate is not signed by a trusted CA (--mqtt-cafile) or not for " +
             endpoint_.host + ", or the port does not speak TLS";
    case MOSQ_ERR_AUTH:
    case MOSQ_ERR_CONN_REFUSED:
      if (!refusal_.empty()) return "refused: " + refusal_;
      break;
    default:
      break;
  }
  return mosquitto_strerror(result);
}

void MosquittoSink::Report(const std::vector<std::string>& lines) const {
  for (const auto& line : lines) {
    if (options_.report) {
      options_.report(line);
    } else {
      std::cerr << "sensorctl: " + line + "\n" << std::flush;
    }
  }
}

}  // namespace cfg::cli
