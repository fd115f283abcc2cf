#include "sensorctl/mqtt/PublishQueue.h"

#include <algorithm>

namespace cfg::mqtt {

PublishQueue::PublishQueue(std::size_t bound, std::size_t window)
    : bound_(std::max<std::size_t>(bound, 1)), window_(std::clamp<std::size_t>(window, 1, bound_)) {}

std::size_t PublishQueue::Push(std::string payload) {
  waiting_.push_back(std::move(payload));
  std::size_t dropped = 0;
  while (Held() > bound_ && !waiting_.empty()) {
    waiting_.pop_front();
    ++dropped;
  }
  return dropped;
}

bool PublishQueue::CanHandOver() const { return !waiting_.empty() && inFlight_.size() < window_; }

void PublishQueue::HandedOver(int mid) {
  waiting_.pop_front();
  inFlight_.insert(mid);
}

void PublishQueue::DropFront() { waiting_.pop_front(); }

bool PublishQueue::Acknowledged(int mid) { return inFlight_.erase(mid) > 0; }

}  // namespace cfg::mqtt
