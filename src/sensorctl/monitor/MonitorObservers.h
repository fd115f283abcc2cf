#pragma once

#include <vector>

#include "sensorctl/core/MonitorObserver.h"

namespace cfg::monitor {

// Several observers as one, each told in the order they were added.
class MonitorObservers : public core::MonitorObserver {
 public:
  void Add(core::MonitorObserver& observer) { observers_.push_back(&observer); }

  void PortOpened(const std::string& port) override {
    for (auto* o : observers_) o->PortOpened(port);
  }
  void PortWaiting(const std::string& port, const std::string& reason) override {
    for (auto* o : observers_) o->PortWaiting(port, reason);
  }
  void ReadingReceived(const core::Reading& reading) override {
    for (auto* o : observers_) o->ReadingReceived(reading);
  }
  void LoopAlive() override {
    for (auto* o : observers_) o->LoopAlive();
  }
  void ReportInPieces(const std::string& port, int apartMs, int gapMs) override {
    for (auto* o : observers_) o->ReportInPieces(port, apartMs, gapMs);
  }
  void Stopping() override {
    for (auto* o : observers_) o->Stopping();
  }

 private:
  std::vector<core::MonitorObserver*> observers_;
};

}  // namespace cfg::monitor
