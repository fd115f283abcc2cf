/*
 * Lets serial code run without hardware or real waiting. FakeSerialPorts looks a name up and hands
 * out a FakeChannel, which passes calls to the FakeDevice it shares with the test. Arriving bytes
 * are queued by due time and become readable once the clock reaches it, so a test moves time
 * through FakeTimer::Sleep or by setting the clock directly. Destroying the channel frees the port
 * for another open.
 */
#pragma once

// A scripted serial line on a virtual clock: bytes arrive at given moments,
// the fake timer's sleeps move the clock, and every write is recorded with
// its boundaries.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "window/Pause.h"
#include "protocol/SerialPorts.h"

namespace cfg::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

struct VirtualClock {
  std::int64_t now = 0;
};

class FakeTimer : public SystemTimer {
 public:
  explicit FakeTimer(VirtualClock& clock) : clock_(clock) {}
  void RaiseResolution() override { ++raiseCount; }
  void Sleep(int milliseconds) override {
    sleeps.push_back(milliseconds);
    clock_.now += milliseconds;
  }

  int raiseCount = 0;
  std::vector<int> sleeps;

 private:
  VirtualClock& clock_;
};

// The device behind one port name.
class FakeDevice {
 public:
  // Missing and RefusesSettings both make Open return null; only Present can be opened.
  enum class Presence { Present, Missing, RefusesSettings };

  explicit FakeDevice(VirtualClock& clock) : clock_(clock) {}

  // Bytes that reach the host's input queue `delay` ms from now.
  void Arrive(const Bytes& bytes, std::int64_t delay = 0) {
    // With the clock at 100 and a delay of 20, the bytes become readable at 120 and not at 119.
    for (auto b : bytes) queue_.emplace(clock_.now + delay, b);
  }
  void Arrive(const std::string& text, std::int64_t delay = 0) { Arrive(B(text), delay); }

  // Answers a write equal to `command` with `reply` after `delay` ms.
  void AnswerTo(const std::string& command, const std::string& reply, std::int64_t delay = 0) {
    // A command matches only a single write of exactly the same bytes; sent in two writes, it gets
    // no reply.
    rules_.push_back({B(command), B(reply), delay});
  }

  std::int32_t Waiting() const {
    std::int32_t n = 0;
    for (auto it = queue_.begin(); it != queue_.end() && it->first <= clock_.now; ++it) ++n;
    return n;
  }

  std::int32_t Read(std::uint8_t* buffer, std::int32_t count) {
    const std::int32_t waiting = Waiting();
    // A real read with no time-out would block here until the rest arrives.
    if (count > waiting) ++blockingReads;
    // Asking for 5 bytes with 3 waiting returns 3 and adds one to blockingReads.
    const std::int32_t n = count < waiting ? count : waiting;
    for (std::int32_t i = 0; i < n; ++i) {
      buffer[i] = queue_.begin()->second;
      queue_.erase(queue_.begin());
    }
    bytesRead += n;
    return n;
  }

  std::int32_t Write(const std::uint8_t* bytes, std::int32_t count) {
    if (vanished) return 0;
    Bytes written(bytes, bytes + count);
    writes.push_back(written);
    // Rules are not used up, so repeating the command brings the reply again; if two rules match,
    // both replies are queued.
    for (const auto& rule : rules_)
      if (rule.command == written) Arrive(rule.reply, rule.delay);
    return count;
  }

  // Everything written, write boundaries dropped.
  Bytes AllWritten() const {
    Bytes all;
    for (const auto& w : writes) all.insert(all.end(), w.begin(), w.end());
    return all;
  }

  Presence presence = Presence::Present;
  bool vanished = false;  // the device went away while open
  bool held = false;      // open by someone
  int opens = 0;
  int opensAllowed = -1;  // -1: any number
  int blockingReads = 0;
  std::int64_t bytesRead = 0;
  LinkSettings lastSettings{};
  std::vector<Bytes> writes;

 private:
  struct Rule {
    Bytes command;
    Bytes reply;
    std::int64_t delay;
  };
  VirtualClock& clock_;
  std::multimap<std::int64_t, std::uint8_t> queue_;  // equal times keep their order
  std::vector<Rule> rules_;
};

class FakeChannel : public SerialChannel {
 public:
  explicit FakeChannel(std::shared_ptr<FakeDevice> device) : device_(std::move(device)) {}
  ~FakeChannel() override { device_->held = false; }

  // Bytes queued before the device vanished stay in its queue and can be read if a test clears the
  // flag.
  std::int32_t AvailableInput() override { return device_->vanished ? 0 : device_->Waiting(); }
  std::int32_t Read(std::uint8_t* buffer, std::int32_t count) override {
    return device_->vanished ? 0 : device_->Read(buffer, count);
  }
  std::int32_t Write(const std::uint8_t* bytes, std::int32_t count) override {
    return device_->Write(bytes, count);
  }

 private:
  std::shared_ptr<FakeDevice> device_;
};

class FakeSerialPorts : public SerialPorts {
 public:
  explicit FakeSerialPorts(VirtualClock& clock) : clock_(clock) {}

  FakeDevice& Add(const std::string& name,
                  FakeDevice::Presence presence = FakeDevice::Presence::Present) {
    auto device = std::make_shared<FakeDevice>(clock_);
    device->presence = presence;
    // Adding a name again replaces the device for later opens, while a channel already open keeps
    // the old one alive.
    devices_[name] = device;
    return *device;
  }
  FakeDevice& Device(const std::string& name) { return *devices_.at(name); }

  std::unique_ptr<SerialChannel> Open(const std::string& name,
                                      const LinkSettings& settings) override {
    // Recorded before the checks, so refused and unknown names appear too.
    openAttempts.push_back(name);
    auto it = devices_.find(name);
    if (it == devices_.end()) return nullptr;
    FakeDevice& device = *it->second;
    // A held port cannot be opened twice, so SensorLink::Open on the name it already holds returns
    // false and keeps the current channel.
    if (device.presence != FakeDevice::Presence::Present || device.held) return nullptr;
    // With opensAllowed at 1, the first open finds opens at 0 and succeeds; the second finds 1 and
    // is refused.
    if (device.opensAllowed >= 0 && device.opens >= device.opensAllowed) return nullptr;
    device.held = true;
    ++device.opens;
    device.lastSettings = settings;
    return std::make_unique<FakeChannel>(it->second);
  }

  int HeldPorts() const {
    int n = 0;
    for (const auto& [name, device] : devices_) n += device->held ? 1 : 0;
    return n;
  }
  int BlockingReads() const {
    int n = 0;
    for (const auto& [name, device] : devices_) n += device->blockingReads;
    return n;
  }

  std::vector<std::string> openAttempts;

 private:
  VirtualClock& clock_;
  std::map<std::string, std::shared_ptr<FakeDevice>> devices_;
};

}  // namespace cfg::test
