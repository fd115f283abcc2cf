#include "sensorctl/mqtt/MqttCommandLine.h"

#include <CLI/CLI.hpp>

#include "sensorctl/core/ExitCode.h"

namespace cfg::mqtt {
namespace {

[[noreturn]] void RefusePasswordOnCommandLine(const std::string& where, const MqttOptions& options) {
  throw CLI::ParseError(where + ": sensorctl never takes a password from the command line (other users "
                        "can read it there); put it in a file for --mqtt-password-file, or in the "
                        "environment variable " + options.passwordEnv,
                        core::WrongUsage);  // like every other bad command line
}

// mqtt://user:password@host puts the password on the command line as well.
bool UrlHasPassword(const std::string& url) {
  const auto scheme = url.find("://");
  const auto authorityStart = scheme == std::string::npos ? 0 : scheme + 3;
  const auto authorityEnd = url.find('/', authorityStart);
  const auto authority = url.substr(authorityStart, authorityEnd == std::string::npos
                                                        ? std::string::npos
                                                        : authorityEnd - authorityStart);
  const auto at = authority.rfind('@');
  return at != std::string::npos && authority.find(':') < at;
}

// Where the broker is and how sensorctl proves who it is.
CLI::Option* AddBrokerOptions(CLI::App& monitor, MqttOptions& options) {
  CLI::Option* mqtt = monitor.add_option("--mqtt", options.url,
                     "Publish every reading to this MQTT broker: mqtt://HOST[:PORT] (1883) or "
                     "mqtts://HOST[:PORT] (8883)")
      ->type_name("URL")
      ->each([&options](const std::string& url) {
        if (UrlHasPassword(url)) RefusePasswordOnCommandLine("--mqtt", options);
      });
  monitor.add_option("--mqtt-cafile", options.cafile,
                     "CA certificates (PEM) that the mqtts:// broker's certificate must chain to")
      ->type_name("FILE");
  monitor.add_option("--mqtt-cert", options.certfile,
                     "Client certificate (PEM) for an mqtts:// broker that asks for one; with --mqtt-key")
      ->type_name("FILE");
  monitor.add_option("--mqtt-key", options.keyfile,
                     "The client certificate's private key (PEM, without a passphrase), or the systemd "
                     "credential mqtt-key ($CREDENTIALS_DIRECTORY)")
      ->type_name("FILE");
  monitor
      .add_option_function<std::string>(
          "--mqtt-version",
          [&options](const std::string& version) {
            options.protocolVersion = version == "5" ? MqttProtocol::V5 : MqttProtocol::V311;
          },
          "MQTT protocol version: 3.1.1 or 5 (under 5 a retained reading expires with --expect-period)")
      ->type_name("VERSION")
      ->check(CLI::IsMember({"3.1.1", "5"}))
      ->default_str("3.1.1");
  monitor.add_option("--mqtt-user", options.user, "User name at the broker")->type_name("USER");
  monitor.add_option("--mqtt-password-file", options.passwordFile,
                     "File whose first line is the broker password")
      ->type_name("FILE");
  monitor.add_option("--mqtt-password-env", options.passwordEnv,
                     "Environment variable that holds the broker password when neither a file nor the "
                     "systemd credential mqtt-password ($CREDENTIALS_DIRECTORY) gives one")
      ->type_name("VAR")
      ->capture_default_str();
  return mqtt;
}

// What is published, and how much is kept while the broker is away.
void AddPublishingOptions(CLI::App& monitor, MqttOptions& options) {
  monitor.add_option("--topic", options.topic,
                     "Topic of the readings (default: sensorctl/NAME/temperature)")
      ->type_name("TOPIC");
  monitor.add_flag("--ha-discovery", options.haDiscovery,
                   "Publish the retained Home Assistant discovery config of the sensor's device");
  monitor.add_option("--ha-discovery-prefix", options.discoveryPrefix,
                     "Home Assistant's discovery prefix: the config goes under it, and PREFIX/status "
                     "saying \"online\" brings the config again")
      ->type_name("PREFIX")
      ->capture_default_str();
  monitor.add_option("--mqtt-queue", options.queueBound,
                     "Readings kept for the broker while it is away; beyond, the oldest are dropped")
      ->type_name("N")
      ->check(CLI::Range(std::size_t{1}, std::size_t{10000000}))
      ->capture_default_str();
}

// Hidden, and there only to say why they are refused.
void AddRefusedPasswordOptions(CLI::App& monitor, MqttOptions& options) {
  for (const char* name : {"--mqtt-password", "--mqtt-pass", "--password"}) {
    monitor
        .add_option(name, [name, &options](const CLI::results_t&) -> bool {
          RefusePasswordOnCommandLine(name, options);
        })
        ->expected(0, 1)
        ->configurable(false)  // nor in a configuration file, which refuses it by name itself
        ->group("");
  }
}

}  // namespace

void AddMqttOptions(CLI::App& monitor, MqttOptions& options) {
  CLI::Option* mqtt = AddBrokerOptions(monitor, options);
  AddPublishingOptions(monitor, options);
  // The others mean something only with --mqtt: given alone, a forgotten
  // --mqtt would go unnoticed.
  for (const char* name : {"--mqtt-cafile", "--mqtt-cert", "--mqtt-key", "--mqtt-version", "--topic",
                           "--mqtt-user", "--mqtt-password-file", "--mqtt-password-env", "--ha-discovery",
                           "--ha-discovery-prefix", "--mqtt-queue"})
    monitor.get_option(name)->needs(mqtt);
  monitor.get_option("--mqtt-password-env")->each([&options](const std::string&) {
    options.passwordEnvGiven = true;
  });
  AddRefusedPasswordOptions(monitor, options);
}

}  // namespace cfg::mqtt
