/*
 * Common tools for tests that run a real sink against a test broker. Options are made from the
 * broker's address with a Reports object as their report function, then opened either as a sink
 * that must work or as a refusal whose message is returned. What the sink reports is collected
 * under a lock, and Eventually polls for states that change on another thread.
 */
#pragma once

#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TestBroker.h"
#include "TestSubscriber.h"
#include "sensorctl/mqtt/MosquittoSink.h"
#include "sensorctl/mqtt/MqttOptions.h"
#include "sensorctl/mqtt/OpenMqttSink.h"

namespace cfg::mqtt::testing {

// What the sink said, kept instead of printed.
class Reports {
 public:
  // The returned function keeps a pointer to this object, so declare Reports before the sink that
  // uses it: it is then destroyed after it.
  std::function<void(const std::string&)> Sink() {
    return [this](const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(line);
    };
  }
  std::string All() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string all;
    for (const auto& line : lines_) all += line + "\n";
    return all;
  }
  bool Has(const std::string& text) const { return All().find(text) != std::string::npos; }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

inline MqttOptions OptionsFor(const TestBroker& broker, const std::string& name, Reports& reports) {
  MqttOptions options;
  options.utc = true;
  options.url = broker.Url();
  options.name = name;
  options.reconnectDelayMinSeconds = 1;
  options.reconnectDelayMaxSeconds = 1;
  options.report = reports.Sink();
  return options;
}

// Returns null after a recorded failure, so callers must assert on it. The cast relies on
// OpenMqttSink making a MosquittoSink, and gives access to its own methods.
inline std::unique_ptr<MosquittoSink> OpenForTest(const MqttOptions& options) {
  auto sink = OpenMqttSink(options);
  EXPECT_TRUE(sink) << sink.Failure().message;
  if (!sink) return nullptr;
  return std::unique_ptr<MosquittoSink>(static_cast<MosquittoSink*>(sink.Take().release()));
}

// Why OpenMqttSink refuses the options, which it must, as --mqtt's failure.
inline std::string RefusalOf(const MqttOptions& options) {
  const auto sink = OpenMqttSink(options);
  EXPECT_FALSE(sink);
  EXPECT_EQ(sink.Failure().code, core::BrokerUnavailable);
  return sink.Failure().message;
}

// 215 gives 21.5, the text "21.5" and raw "r215". `n` must not be negative: -5 would give the text
// "0.-5". The time is the same for all.
inline core::Reading NumberedReading(int n) {
  core::Reading reading;
  reading.time = std::chrono::system_clock::time_point(std::chrono::milliseconds(1798088400000));
  reading.temperature = Temperature{n / 10.0, std::to_string(n / 10) + "." + std::to_string(n % 10)};
  reading.raw = "r" + std::to_string(n);
  return reading;
}

// Asks first and looks at the clock only after a false answer, so a condition already true passes
// with any timeout.
template <typename Predicate>
bool Eventually(Predicate predicate, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace cfg::mqtt::testing
