#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "sensorctl/core/MonitorObserver.h"
#include "sensorctl/http/MetricsAddress.h"
#include "sensorctl/http/MetricsServer.h"
#include "sensorctl/http/MetricsSnapshot.h"
#include "sensorctl/mqtt/MqttSink.h"

namespace cfg::cli {

// monitor --metrics: what the monitor loop tells it, kept for the scrapes.
// The loop only takes a short lock to count; the server's thread renders.
class MetricsState : public MonitorObserver {
 public:
  // mqtt: --mqtt given, so the broker's state is shown (not connected
  // until BrokerOpened).
  MetricsState(std::string sensor, bool mqtt);

  // The --mqtt sink, asked for its state at each scrape from now on. It
  // must outlive this state.
  void BrokerOpened(const BrokerSink* broker);

  void PortOpened(const std::string& port) override;
  void PortWaiting(const std::string& port, const std::string& reason) override;
  void ReadingReceived(const Reading& reading) override;
  void Stopping() override;

  MetricsSnapshot Snapshot() const;

 private:
  mutable std::mutex mutex_;
  const BrokerSink* broker_ = nullptr;
  MetricsSnapshot snapshot_;  // all but the broker's part
};

// The state with its server: starts listening at once, so that the endpoint
// answers from before the port opens until the monitor ends.
class MetricsEndpoint : public MetricsState {
 public:
  // Null with error set when the address cannot be served.
  static std::unique_ptr<MetricsEndpoint> Start(const MetricsAddress& address, const std::string& sensor,
                                                bool mqtt, std::string& error);
  std::string Url() const { return server_->Url(); }

 private:
  MetricsEndpoint(std::string sensor, bool mqtt) : MetricsState(std::move(sensor), mqtt) {}

  std::unique_ptr<MetricsServer> server_;  // first to go: no scrape outlives the state
};

}  // namespace cfg::cli
