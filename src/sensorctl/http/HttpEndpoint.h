#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "sensorctl/core/Expected.h"
#include "sensorctl/core/MonitorObserver.h"
#include "sensorctl/http/MetricsAddress.h"
#include "sensorctl/http/GatewaySite.h"
#include "sensorctl/http/HttpServer.h"
#include "sensorctl/http/MetricsSnapshot.h"
#include "sensorctl/mqtt/MqttSink.h"

namespace cfg::http {

// monitor --http or --metrics: what the monitor loop tells it, kept for the
// scrapes and the page. The loop only takes a short lock to count; the
// server's thread renders.
class MetricsState : public core::MonitorObserver, public LiveState {
 public:
  // mqtt: --mqtt given, so the broker's state is shown (not connected
  // until BrokerOpened). silenceAfterMs: how long without a reading is
  // silence on the page (0: not watched).
  MetricsState(std::string sensor, bool mqtt, std::int64_t silenceAfterMs = 0);

  // The --mqtt sink, asked for its state at each scrape from now on. It
  // must outlive this state.
  void BrokerOpened(const mqtt::BrokerSink* broker);

  void PortOpened(const std::string& port) override;
  void PortWaiting(const std::string& port, const std::string& reason) override;
  void ReadingReceived(const core::Reading& reading) override;
  void Stopping() override;

  MetricsSnapshot Snapshot() const override;

 private:
  mutable std::mutex mutex_;
  const mqtt::BrokerSink* broker_ = nullptr;
  MetricsSnapshot snapshot_;  // all but the broker's part
};

// What the endpoint serves beside the monitor's state.
struct EndpointSettings {
  std::string sensor;
  bool mqtt = false;
  std::int64_t silenceAfterMs = 0;  // from --expect-period; 0: not watched
  const HistorySource* history = nullptr;  // --history, for the plot; null: none. Outlives the endpoint.
};

// The state with its server: starts listening at once, so that /metrics and
// the page answer from before the port opens until the monitor ends.
class HttpEndpoint : public MetricsState {
 public:
  // A failure (MetricsUnavailable) when the address cannot be served;
  // option names it in the message ("--http", "--metrics").
  static core::Expected<std::unique_ptr<HttpEndpoint>> Start(const MetricsAddress& address, const std::string& option,
                                                             const EndpointSettings& settings);
  // http://HOST:PORT, without a path.
  std::string Url() const { return server_->Url(); }

 private:
  explicit HttpEndpoint(const EndpointSettings& settings)
      : MetricsState(settings.sensor, settings.mqtt, settings.silenceAfterMs), site_(*this, settings.history) {}

  GatewaySite site_;
  std::unique_ptr<HttpServer> server_;  // first to go: no request outlives the state or the site
};

}  // namespace cfg::http
