#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "sensorctl/core/SensorName.h"

namespace cfg::mqtt {

enum class MqttProtocol { V311, V5 };

// What `sensorctl monitor --mqtt` publishes to, and how. The command line
// fills the first group (AddMqttOptions, MqttCommandLine.h); the rest keeps its defaults there
// and exists for tests and measurements.
struct MqttOptions {
  std::string url;             // --mqtt: mqtt://host[:port] (1883) or mqtts://host[:port] (8883); empty: no MQTT
  std::string cafile;          // --mqtt-cafile: CA certificates for mqtts:// (the system's store otherwise)
  std::string certfile;        // --mqtt-cert: the client's certificate (PEM) for a broker that asks for one
  std::string keyfile;         // --mqtt-key: its private key (PEM, no passphrase)
  MqttProtocol protocolVersion = MqttProtocol::V311;  // --mqtt-version
  std::string topic;           // --topic: empty means sensorctl/<name>/temperature
  std::string name = core::DefaultSensorName;  // the monitor's --name: in the default topics and the Home Assistant ids
  bool utc = false;            // the monitor's --utc: the readings' time stamps in UTC, not local time
  std::string user;            // --mqtt-user
  std::string passwordFile;    // --mqtt-password-file: its first line is the password
  std::string passwordEnv = "SENSORCTL_MQTT_PASSWORD";  // --mqtt-password-env: read when no file is given
  bool passwordEnvGiven = false;  // named on the command line: then it must hold a password
  bool haDiscovery = false;    // --ha-discovery: the retained Home Assistant discovery config
  std::size_t queueBound = 10000;  // --mqtt-queue: readings held for the broker at most
  std::string discoveryPrefix = "homeassistant";  // --ha-discovery-prefix: also where Home Assistant says "online"
  // Home Assistant's expire_after in the discovery config (monitor --expect-period); 0: none.
  int expireAfterSeconds = 0;
  // What the availability topic says at the first connection, before the
  // monitor has the port (SetPortAvailable says it from then on): a monitor
  // that waits for its port starts "offline".
  bool portAvailableAtStart = true;

  int keepAliveSeconds = 30;
  int connectTimeoutMs = 10000;  // for the first connection, which must succeed
  int reconnectDelayMinSeconds = 1;   // doubled after every failed attempt...
  int reconnectDelayMaxSeconds = 30;  // ...up to this
  int closeTimeoutMs = 3000;     // at close, for the held readings to be acknowledged
  // Where the sink says what happens to the connection and the queue, one
  // line at a time, from any thread; standard error when empty.
  std::function<void(const std::string&)> report;
};

}  // namespace cfg::mqtt
