#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_set>

namespace cfg::mqtt {

// The readings held for the broker: those waiting to be handed to the
// client library, and those handed to it (sent, or kept by it to resend
// after a reconnection) whose acknowledgement has not come. Together they
// never exceed the bound: a new reading beyond it drops the oldest waiting
// one. At most `window` are handed over at a time, and the window is never
// larger than the bound, so there is always a waiting reading to drop.
class PublishQueue {
 public:
  PublishQueue(std::size_t bound, std::size_t window);

  // Adds a payload; returns how many waiting readings it pushed out.
  std::size_t Push(std::string payload);

  // Whether the front waiting payload may be handed over now.
  bool CanHandOver() const;
  const std::string& Front() const { return waiting_.front(); }
  // The front payload was handed over as message `mid`.
  void HandedOver(int mid);
  // The front payload could not be handed over at all; it is gone.
  void DropFront();
  // The broker acknowledged `mid`; false when it is not one of ours.
  bool Acknowledged(int mid);

  std::size_t Waiting() const { return waiting_.size(); }
  std::size_t InFlight() const { return inFlight_.size(); }
  std::size_t Held() const { return waiting_.size() + inFlight_.size(); }
  std::size_t Bound() const { return bound_; }

 private:
  std::size_t bound_;
  std::size_t window_;
  std::deque<std::string> waiting_;
  std::unordered_set<int> inFlight_;
};

}  // namespace cfg::mqtt
