#pragma once

#include <memory>

#include "sensorctl/core/Expected.h"
#include "sensorctl/mqtt/MqttOptions.h"
#include "sensorctl/mqtt/MqttSink.h"

namespace cfg::mqtt {

// For a non-empty options.url (--mqtt given): connects to the broker and
// returns the sink, or a failure (BrokerUnavailable, exit code 7) when
// --mqtt cannot be used: a bad URL, name, topic or bound, an unreadable
// password or CA file, a broker that cannot be reached or refuses the login
// at this first connection (10 s at most). Once connected, nothing fails
// any more: readings are queued while the broker is away (up to
// queueBound) and the connection retried with a growing delay. The sink's
// destructor waits briefly for what it holds, and says "offline".
core::Expected<std::unique_ptr<BrokerSink>> OpenMqttSink(const MqttOptions& options);

// What OpenMqttSink checks before it connects (the URL, name, topic, bound
// and password), with no network: the failure OpenMqttSink would give. The
// monitor asks it before it opens the port, and connects only once the
// port is open, so that a monitor that cannot run publishes nothing.
core::Outcome CheckMqttOptions(const MqttOptions& options);

}  // namespace cfg::mqtt
