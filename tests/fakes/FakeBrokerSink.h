#pragma once

#include "sensorctl/mqtt/MqttSink.h"

namespace cfg::test {

// A broker whose state a test sets: readings and the port's availability
// go nowhere, Status says what the test put in `status`.
class FakeBrokerSink : public mqtt::BrokerSink {
 public:
  void Deliver(const core::Reading&) override {}
  mqtt::BrokerStatus Status() const override { return status; }
  void SetPortAvailable(bool) override {}
  mqtt::BrokerStatus status;
};

}  // namespace cfg::test
