#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "sensorctl/mqtt/MqttSink.h"
#include "sensorctl/core/SensorName.h"

namespace CLI {
class App;
}

namespace cfg::mqtt {

enum class MqttProtocol { V311, V5 };

// What `sensorctl monitor --mqtt` publishes to, and how. The command line
// fills the first group (AddMqttOptions); the rest keeps its defaults there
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

// Adds the MQTT options to `monitor`. A password given on the command line
// (--mqtt-password, or mqtt://user:password@host) is refused while parsing
// with a CLI::ParseError whose exit code is 2.
void AddMqttOptions(CLI::App& monitor, MqttOptions& options);

// For a non-empty options.url (--mqtt given): connects to the broker and
// returns the sink, or null with `error` set when --mqtt cannot be used: a
// bad URL, name, topic or bound, an unreadable password or CA file, a
// broker that cannot be reached or refuses the login at this first
// connection (10 s at most). sensorctl ends with exit code 7 then. Once
// connected, nothing fails any more: readings are queued while the broker
// is away (up to queueBound) and the connection retried with a growing
// delay. The sink's destructor waits briefly for what it holds, and says
// "offline".
std::unique_ptr<BrokerSink> OpenMqttSink(const MqttOptions& options, std::string& error);

// What OpenMqttSink checks before it connects (the URL, name, topic, bound
// and password), with no network: false with `error` set as
// OpenMqttSink would. The monitor asks it before it opens the port, and
// connects only once the port is open, so that a monitor that cannot run
// publishes nothing.
bool CheckMqttOptions(const MqttOptions& options, std::string& error);

}  // namespace cfg::mqtt
