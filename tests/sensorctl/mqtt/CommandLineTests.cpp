#include <CLI/CLI.hpp>
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "TestBroker.h"
#include "sensorctl/mqtt/MqttCommandLine.h"
#include "sensorctl/cli/SensorNameOption.h"
#include "sensorctl/core/SensorName.h"
#include "sensorctl/mqtt/MqttUrl.h"

namespace cfg::mqtt {
namespace {

using testing::ChildProcess;
using testing::TempDir;

// Parses `args` after "monitor" into fresh options; the CLI11 error if any.
std::optional<CLI::ParseError> Parse(std::vector<std::string> args, MqttOptions& options) {
  CLI::App monitor{"monitor"};
  cli::AddSensorNameOption(monitor, options.name);
  AddMqttOptions(monitor, options);
  args.insert(args.begin(), "monitor");
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  try {
    monitor.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    return e;
  }
  return std::nullopt;
}

TEST(CommandLine, EveryOptionReachesTheOptions) {
  MqttOptions options;
  ASSERT_FALSE(Parse({"--mqtt", "mqtts://broker.lan:8884", "--mqtt-cafile", "/etc/ca.pem", "--topic", "home/t",
                      "--name", "lab", "--mqtt-user", "sensor", "--mqtt-password-file", "/run/pw",
                      "--mqtt-password-env", "MY_PW", "--ha-discovery", "--mqtt-queue", "50", "--mqtt-cert",
                      "/etc/client.pem", "--mqtt-key", "/etc/client.key", "--mqtt-version", "5"},
                     options));
  EXPECT_EQ(options.url, "mqtts://broker.lan:8884");
  EXPECT_EQ(options.cafile, "/etc/ca.pem");
  EXPECT_EQ(options.topic, "home/t");
  EXPECT_EQ(options.name, "lab");
  EXPECT_EQ(options.user, "sensor");
  EXPECT_EQ(options.passwordFile, "/run/pw");
  EXPECT_EQ(options.passwordEnv, "MY_PW");
  EXPECT_TRUE(options.haDiscovery);
  EXPECT_EQ(options.queueBound, 50u);
  EXPECT_EQ(options.certfile, "/etc/client.pem");
  EXPECT_EQ(options.keyfile, "/etc/client.key");
  EXPECT_EQ(options.protocolVersion, MqttProtocol::V5);

  MqttOptions defaults;
  ASSERT_FALSE(Parse({}, defaults));
  EXPECT_EQ(defaults.url, "");
  EXPECT_EQ(defaults.name, "sensor");
  EXPECT_EQ(defaults.passwordEnv, "SENSORCTL_MQTT_PASSWORD");
  EXPECT_FALSE(defaults.haDiscovery);
  EXPECT_EQ(defaults.queueBound, 10000u);
  EXPECT_EQ(defaults.protocolVersion, MqttProtocol::V311);
}

TEST(CommandLine, APasswordOnTheCommandLineIsRefusedWithExitCode2AndNotRepeated) {
  const std::vector<std::vector<std::string>> cases = {
      {"--mqtt", "mqtt://127.0.0.1", "--mqtt-password", "s3cret"},
      {"--mqtt", "mqtt://127.0.0.1", "--mqtt-password=s3cret"},
      {"--mqtt", "mqtt://127.0.0.1", "--password", "s3cret"},
      {"--mqtt", "mqtt://127.0.0.1", "--mqtt-pass", "s3cret"},
      {"--mqtt", "mqtt://127.0.0.1", "--mqtt-password"},
      {"--mqtt", "mqtt://user:s3cret@127.0.0.1:1883"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.back());
    MqttOptions options;
    const auto error = Parse(args, options);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->get_exit_code(), 2);
    const std::string text = error->what();
    EXPECT_NE(text.find("never takes a password from the command line"), std::string::npos) << text;
    EXPECT_NE(text.find("--mqtt-password-file"), std::string::npos) << text;
    EXPECT_NE(text.find("SENSORCTL_MQTT_PASSWORD"), std::string::npos) << text;
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
  }
}

TEST(CommandLine, TheDriverExitsWith2ForAPasswordOnItsCommandLine) {
  TempDir dir;
  ChildProcess driver({MQTT_SINK_DRIVER, "monitor", "--mqtt", "mqtt://127.0.0.1:1", "--mqtt-user", "u",
                       "--mqtt-password", "s3cret"},
                      dir.Path());
  driver.CloseInput();
  EXPECT_EQ(driver.Wait(std::chrono::seconds(10)), 2);
  EXPECT_NE(driver.Errors().find("never takes a password from the command line"), std::string::npos)
      << driver.Errors();
  EXPECT_EQ(driver.Errors().find("s3cret"), std::string::npos);
  EXPECT_EQ(driver.Output().find("ready"), std::string::npos);
}

TEST(CommandLine, AQueueBoundBelowOneIsRefused) {
  for (const char* bound : {"0", "-5", "many"}) {
    MqttOptions options;
    const auto error = Parse({"--mqtt", "mqtt://127.0.0.1", "--mqtt-queue", bound}, options);
    ASSERT_TRUE(error) << bound;
    EXPECT_NE(std::string(error->what()).find("--mqtt-queue"), std::string::npos) << error->what();
  }
}

struct UrlCase {
  const char* url;
  bool valid;
  bool tls;
  const char* host;
  int port;
  const char* user;
};

TEST(MqttUrl, SchemesHostsPortsAndUsers) {
  const UrlCase cases[] = {
      {"mqtt://127.0.0.1", true, false, "127.0.0.1", 1883, ""},
      {"mqtt://broker.lan:1884/", true, false, "broker.lan", 1884, ""},
      {"mqtts://broker.lan", true, true, "broker.lan", 8883, ""},
      {"mqtts://sensor@broker.lan:9000", true, true, "broker.lan", 9000, "sensor"},
      {"mqtt://[::1]:1885", true, false, "::1", 1885, ""},
      {"mqtt://[::1]", true, false, "::1", 1883, ""},
      {"http://broker.lan", false, false, "", 0, ""},
      {"broker.lan:1883", false, false, "", 0, ""},
      {"mqtt://", false, false, "", 0, ""},
      {"mqtt://:1883", false, false, "", 0, ""},
      {"mqtt://broker.lan:", false, false, "", 0, ""},
      {"mqtt://broker.lan:0", false, false, "", 0, ""},
      {"mqtt://broker.lan:65536", false, false, "", 0, ""},
      {"mqtt://broker.lan:18x3", false, false, "", 0, ""},
      {"mqtt://broker.lan/sensors", false, false, "", 0, ""},
      {"mqtt://[::1:1883", false, false, "", 0, ""},
      {"mqtt://fe80::1:1883", false, false, "", 0, ""},
      {"mqtt://[::1]1883", false, false, "", 0, ""},
      {"mqtts://[]", false, false, "", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto endpoint = ParseMqttUrl(c.url);
    const std::string& error = endpoint.Failure().message;
    ASSERT_EQ(endpoint.Ok(), c.valid) << error;
    if (!c.valid) {
      EXPECT_NE(error.find(c.url), std::string::npos) << error;
      EXPECT_EQ(endpoint.Failure().code, core::WrongUsage);
      continue;
    }
    EXPECT_EQ(endpoint->tls, c.tls);
    EXPECT_EQ(endpoint->host, c.host);
    EXPECT_EQ(endpoint->port, c.port);
    EXPECT_EQ(endpoint->user, c.user);
  }
}

}  // namespace
}  // namespace cfg::mqtt
