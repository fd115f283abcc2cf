#include "sensorctl/monitor/ServiceNotifier.h"

#include <utility>

#include "sensorctl/formats/Timestamp.h"

namespace cfg::monitor {

ServiceNotifier::ServiceNotifier(ServiceManager& manager, const mqtt::BrokerSink* broker, std::string brokerName,
                                 bool utc, Clock clock)
    : manager_(manager),
      broker_(broker),
      brokerName_(std::move(brokerName)),
      utc_(utc),
      clock_(std::move(clock)),
      // Twice per timeout, as sd_watchdog_enabled(3) asks: one late ping is not yet a restart.
      pingInterval_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(manager.WatchdogTimeout()) / 2) {}

void ServiceNotifier::PortOpened(const std::string& port) { PortChanged(port, "open"); }

void ServiceNotifier::PortWaiting(const std::string& port, const std::string& reason) {
  PortChanged(port, "waited for (" + reason + ")");
}

void ServiceNotifier::PortChanged(std::string port, std::string state) {
  port_ = std::move(port);
  portState_ = std::move(state);
  // Ready once the monitor does its job: reading, or waiting for the port
  // to read. A port that comes and goes later does not make it unready.
  std::string lines = ready_ ? "" : "READY=1\n";
  ready_ = true;
  SendStatus(std::move(lines));
}

void ServiceNotifier::ReadingReceived(const core::Reading& reading) {
  ++readings_;
  lastReadingTime_ = formats::IsoTimestamp(reading.time, utc_);
}

void ServiceNotifier::LoopAlive() {
  const auto now = clock_();
  if (pingInterval_.count() > 0 && (!lastPing_ || now - *lastPing_ >= pingInterval_)) {
    manager_.Notify("WATCHDOG=1");
    lastPing_ = now;
  }
  if (ready_ && now - lastStatusSent_ >= StatusInterval && StatusText() != statusSent_) SendStatus("");
}

void ServiceNotifier::Stopping() { manager_.Notify("STOPPING=1\nSTATUS=stopping; " + StatusText()); }

std::string ServiceNotifier::StatusText() const {
  std::string text = "port " + (port_.empty() ? std::string("-") : port_) + " " + portState_;
  if (broker_ != nullptr) {
    const mqtt::BrokerStatus status = broker_->Status();
    text += "; broker " + brokerName_ + (status.connected ? " connected" : " not connected");
    if (status.dropped > 0) text += ", " + std::to_string(status.dropped) + " readings dropped";
  }
  text += "; " + std::to_string(readings_) + (readings_ == 1 ? " reading" : " readings");
  text += lastReadingTime_.empty() ? ", none yet" : ", the last at " + lastReadingTime_;
  return text;
}

void ServiceNotifier::SendStatus(std::string firstLines) {
  statusSent_ = StatusText();
  lastStatusSent_ = clock_();
  manager_.Notify(firstLines + "STATUS=" + statusSent_);
}

}  // namespace cfg::monitor
