#include "sensorctl/http/MetricsEndpoint.h"

#include <cstdio>
#include <utility>

#include "sensorctl/formats/DecimalValue.h"
#include "sensorctl/formats/Timestamp.h"

namespace cfg::cli {

namespace {

// Milliseconds since the epoch as seconds with their three decimals, exactly.
std::string SecondsText(std::int64_t millis) {
  const bool negative = millis < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(millis) : static_cast<std::uint64_t>(millis);
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03u", static_cast<unsigned>(magnitude % 1000));
  return (negative ? "-" : "") + std::to_string(magnitude / 1000) + fraction;
}

}  // namespace

MetricsState::MetricsState(std::string sensor, bool mqtt) {
  snapshot_.sensor = std::move(sensor);
  snapshot_.mqtt = mqtt;
}

void MetricsState::BrokerOpened(const BrokerSink* broker) {
  std::lock_guard<std::mutex> lock(mutex_);
  broker_ = broker;
}

void MetricsState::PortOpened(const std::string&) {
  std::lock_guard<std::mutex> lock(mutex_);
  snapshot_.portOpen = true;
}

void MetricsState::PortWaiting(const std::string&, const std::string&) {
  std::lock_guard<std::mutex> lock(mutex_);
  snapshot_.portOpen = false;
}

void MetricsState::Stopping() {
  std::lock_guard<std::mutex> lock(mutex_);
  snapshot_.portOpen = false;
}

void MetricsState::ReadingReceived(const Reading& reading) {
  // The texts are made before the lock: a scrape never waits on them.
  auto temperature = DecimalValue(reading.temperature);
  const std::string seconds = SecondsText(UnixMillis(reading.time));
  std::lock_guard<std::mutex> lock(mutex_);
  ++snapshot_.readings;
  if (temperature) snapshot_.temperature = std::move(temperature);
  else ++snapshot_.withoutNumber;
  snapshot_.lastReadingTime = seconds;
}

MetricsSnapshot MetricsState::Snapshot() const {
  MetricsSnapshot copy;
  const BrokerSink* broker = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    copy = snapshot_;
    broker = broker_;
  }
  if (broker) {  // until it is opened: not connected, nothing dropped
    const BrokerStatus status = broker->Status();
    copy.brokerConnected = status.connected;
    copy.brokerDropped = status.dropped;
  }
  return copy;
}

std::unique_ptr<MetricsEndpoint> MetricsEndpoint::Start(const MetricsAddress& address, const std::string& sensor,
                                                        bool mqtt, std::string& error) {
  std::unique_ptr<MetricsEndpoint> endpoint(new MetricsEndpoint(sensor, mqtt));
  const MetricsEndpoint* state = endpoint.get();
  endpoint->server_ =
      StartMetricsServer(address, [state] { return PrometheusExposition(state->Snapshot()); }, error);
  if (!endpoint->server_) return nullptr;
  return endpoint;
}

}  // namespace cfg::cli
