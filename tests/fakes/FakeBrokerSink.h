#pragma once

#include "sensorctl/mqtt/MqttSink.h"

namespace cfg::test {

// A broker whose state a test sets: readings and the port's availability
// go nowhere, Status says what the test put in `status`.
class FakeBrokerSink : public cli::BrokerSink {
 public:
  void Deliver(const cli::Reading&) override {}
  cli::BrokerStatus Status() const override { return status; }
  void SetPortAvailable(bool) override {}
  cli::BrokerStatus status;
};

}  // namespace cfg::test
