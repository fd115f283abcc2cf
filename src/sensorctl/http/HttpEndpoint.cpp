/*
 * Keeps the monitor's latest state and serves it over HTTP. The monitor's callbacks change
 * snapshot_ under the mutex, and each request works on a copy from Snapshot, so rendering holds no
 * lock. Start joins the state, the site and the server, in an order that has everything ready
 * before the first request.
 */
#include "sensorctl/http/HttpEndpoint.h"

#include <utility>

#include "sensorctl/formats/DecimalValue.h"
#include "sensorctl/formats/Timestamp.h"
#include "sensorctl/http/MicrohttpdServer.h"
#include "version/ProjectVersion.h"

namespace cfg::http {

MetricsState::MetricsState(std::string sensor, bool mqtt, std::int64_t silenceAfterMs) {
  snapshot_.sensor = std::move(sensor);
  snapshot_.version = PROJECT_VERSION_TEXT;
  snapshot_.mqtt = mqtt;
  snapshot_.silenceAfterMs = silenceAfterMs;
}

void MetricsState::BrokerOpened(const mqtt::BrokerSink* broker) {
  std::lock_guard<std::mutex> lock(mutex_);
  broker_ = broker;
}

void MetricsState::PortOpened(const std::string& port) {
  std::lock_guard<std::mutex> lock(mutex_);
  snapshot_.portOpen = true;
  snapshot_.port = port;
  snapshot_.waitingFor.clear();
}

void MetricsState::PortWaiting(const std::string& port, const std::string& reason) {
  std::lock_guard<std::mutex> lock(mutex_);
  snapshot_.portOpen = false;
  snapshot_.port = port;
  snapshot_.waitingFor = reason;
}

void MetricsState::Stopping() {
  std::lock_guard<std::mutex> lock(mutex_);
  snapshot_.portOpen = false;
  snapshot_.waitingFor = "stopping";
}

void MetricsState::ReadingReceived(const core::Reading& reading) {
  // The texts are made before the lock: a scrape never waits on them.
  auto temperature = formats::DecimalValue(reading.temperature);
  const std::int64_t millis = formats::UnixMillis(reading.time);
  std::string raw = reading.raw;
  std::string decimal = reading.temperature ? reading.temperature->decimal : std::string();
  // Declared after the strings, so it is released before they are destroyed.
  std::lock_guard<std::mutex> lock(mutex_);
  ++snapshot_.readings;
  // After a report of 21.5 and one without a number, readings is 2, withoutNumber is 1 and the
  // temperature is still 21.5.
  if (temperature) {
    snapshot_.temperature = std::move(temperature);
    snapshot_.decimal.swap(decimal);
  } else {
    ++snapshot_.withoutNumber;
  }
  snapshot_.lastReadingMs = millis;
  snapshot_.lastRaw.swap(raw);  // the old text is freed after the lock
}

MetricsSnapshot MetricsState::Snapshot() const {
  MetricsSnapshot copy;
  const mqtt::BrokerSink* broker = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    copy = snapshot_;
    broker = broker_;
  }
  if (broker) {  // until it is opened: not connected, nothing dropped
    // Asked outside the lock, so a slow broker cannot hold up the monitor's callbacks.
    const mqtt::BrokerStatus status = broker->Status();
    copy.brokerConnected = status.connected;
    copy.brokerDropped = status.dropped;
  }
  return copy;
}

core::Expected<std::unique_ptr<HttpEndpoint>> HttpEndpoint::Start(const MetricsAddress& address,
                                                                  const std::string& option,
                                                                  const EndpointSettings& settings) {
  std::unique_ptr<HttpEndpoint> endpoint(new HttpEndpoint(settings));
  // Must come before the server starts, as its thread reads this flag without a lock.
  if (GatewaySite::IsLoopback(address.host)) endpoint->site_.AnswerLoopbackNamesOnly();
  // Points into the heap object, so it stays valid when the unique_ptr is moved to the caller.
  const GatewaySite* site = &endpoint->site_;
  auto server = StartHttpServer(address, option, [site](const HttpRequest& request) { return site->Answer(request); });
  if (!server) return server.Failure();
  endpoint->server_ = server.Take();
  return endpoint;
}

}  // namespace cfg::http
