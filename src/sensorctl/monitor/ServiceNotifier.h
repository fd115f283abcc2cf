#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "port/ServiceManager.h"
#include "sensorctl/mqtt/MqttSink.h"
#include "sensorctl/core/MonitorObserver.h"

namespace cfg::monitor {

// The monitor as a systemd service (Type=notify): READY=1 once the port is
// open or waited for (the broker, if any, answered before the loop began),
// STATUS= lines that `systemctl status` shows, WATCHDOG=1 from the loop that
// reads the port, and STOPPING=1 at the end. Pings go out only from
// LoopAlive, the loop's own heartbeat: a loop that is stuck sends none, and
// the manager restarts it; one that waits for its port keeps pinging.
class ServiceNotifier : public core::MonitorObserver {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // Status lines change at most this often (readings can come 1,000 a second).
  static constexpr std::chrono::seconds StatusInterval{1};

  // broker: the MQTT sink, or null without --mqtt; brokerName says which (the
  // URL); utc: the last reading's time in UTC rather than local time.
  ServiceNotifier(ServiceManager& manager, const mqtt::BrokerSink* broker, std::string brokerName, bool utc,
                  Clock clock = std::chrono::steady_clock::now);

  void PortOpened(const std::string& port) override;
  void PortWaiting(const std::string& port, const std::string& reason) override;
  void ReadingReceived(const core::Reading& reading) override;
  void LoopAlive() override;
  void Stopping() override;

  // What `systemctl status` says now.
  std::string StatusText() const;

 private:
  void PortChanged(std::string port, std::string state);
  void SendStatus(std::string firstLines);

  ServiceManager& manager_;
  const mqtt::BrokerSink* broker_;
  const std::string brokerName_;
  const bool utc_;
  const Clock clock_;
  const std::chrono::steady_clock::duration pingInterval_;  // zero: no watchdog

  bool ready_ = false;
  std::string port_;
  std::string portState_ = "not open yet";
  std::uint64_t readings_ = 0;
  std::string lastReadingTime_;
  std::optional<std::chrono::steady_clock::time_point> lastPing_;
  std::chrono::steady_clock::time_point lastStatusSent_{};
  std::string statusSent_;
};

}  // namespace cfg::monitor
