#pragma once

#include "sensorctl/mqtt/MqttSink.h"
#include "sensorctl/core/MonitorObserver.h"

namespace cfg::monitor {

// The availability topic follows the port: "offline" while the monitor
// waits for it, "online" once it is open.
class BrokerAvailability : public core::MonitorObserver {
 public:
  explicit BrokerAvailability(mqtt::BrokerSink& broker) : broker_(broker) {}
  void PortOpened(const std::string&) override { broker_.SetPortAvailable(true); }
  void PortWaiting(const std::string&, const std::string&) override { broker_.SetPortAvailable(false); }

 private:
  mqtt::BrokerSink& broker_;
};

}  // namespace cfg::monitor
