#pragma once

#include "sensorctl/mqtt/MqttSink.h"
#include "sensorctl/core/MonitorObserver.h"

namespace cfg::cli {

// The availability topic follows the port: "offline" while the monitor
// waits for it, "online" once it is open.
class BrokerAvailability : public MonitorObserver {
 public:
  explicit BrokerAvailability(BrokerSink& broker) : broker_(broker) {}
  void PortOpened(const std::string&) override { broker_.SetPortAvailable(true); }
  void PortWaiting(const std::string&, const std::string&) override { broker_.SetPortAvailable(false); }

 private:
  BrokerSink& broker_;
};

}  // namespace cfg::cli
