/*
 * Runs the real sink against a real broker and checks what subscribers receive and what a failed
 * start says. Most tests open a sink, deliver numbered readings and wait on a subscriber, because
 * publishing goes on in the background and nothing may be checked before it has arrived. Two tests
 * start the driver as a child process, to see what remains when it is killed and how it exits. The
 * refusal tests look for the words that name the cause, and the login tests also make sure no
 * password appears in them.
 */
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "SinkTestSupport.h"

namespace cfg::mqtt {
namespace {

using nlohmann::json;
using namespace testing;

// One reading and what its JSON must hold. A null `temperature` means the key is present with the
// value null, not left out.
struct JsonCase {
  const char* what;
  core::Reading reading;
  json temperature;      // what the JSON must carry
  std::string raw;       // ...and as raw text
};

// Covers the payload's form as well as its timing: readings go out one by one, and text that is
// hard to put in JSON must still arrive.
TEST(Sink, EachReadingArrivesAsItComesAsJsonOnTheTopic) {
  TestBroker broker;
  TestSubscriber subscriber(broker.Port(), "sensorctl/#");
  Reports reports;
  auto sink = OpenForTest(OptionsFor(broker, "lab", reports));
  ASSERT_TRUE(sink);

  // 2026-12-24T08:30:00.250+03:00, stamped in UTC.
  const std::chrono::system_clock::time_point arrived{std::chrono::milliseconds(1798090200250)};
  const std::string time = "2026-12-24T05:30:00.250Z";
  // Two different readings lead to null: one without a temperature, and one whose temperature is
  // NaN, which JSON cannot express. In both the raw text still tells what came from the port.
  const JsonCase cases[] = {
      {"a number", {arrived, Temperature{21.5, "21.5"}, "T=+21.5"}, 21.5, "T=+21.5"},
      {"below zero", {arrived, Temperature{-0.25, "-0.25"}, "T=-0.25"}, -0.25, "T=-0.25"},
      {"no number", {arrived, std::nullopt, "T=+2?.5"}, nullptr, "T=+2?.5"},
      {"quotes and backslashes", {arrived, std::nullopt, "a \"b\" \\ c\t"}, nullptr, "a \"b\" \\ c\t"},
      {"Cyrillic", {arrived, Temperature{3.0, "3.0"}, u8"Датчик 3"}, 3.0, u8"Датчик 3"},
      // A byte that is not UTF-8 must not cost the reading.
      {"a stray byte", {arrived, std::nullopt, "x\xFFy"}, nullptr, u8"x\uFFFDy"},
      {"not a number", {arrived, Temperature{std::nan(""), "nan"}, "nan"}, nullptr, "nan"},
  };
  const std::string topic = "sensorctl/lab/temperature";
  std::size_t count = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The next reading is delivered only after this one has arrived, so a sink that waited to
    // collect several would run into the wait's limit here.
    sink->Deliver(c.reading);
    // Published as it comes, not when more are there.
    ASSERT_TRUE(subscriber.WaitForCount(topic, ++count));
    const auto payload = json::parse(subscriber.On(topic).back().payload);
    ASSERT_TRUE(payload.is_object());
    // Together with the three lookups below, this rules out any further key.
    EXPECT_EQ(payload.size(), 3u) << payload.dump();
    EXPECT_EQ(payload.at("time"), time);
    EXPECT_EQ(payload.at("temperature"), c.temperature);
    EXPECT_EQ(payload.at("raw"), c.raw);
  }
  // The keys in the order people read them.
  EXPECT_EQ(subscriber.On(topic).front().payload,
            "{\"time\":\"2026-12-24T05:30:00.250Z\",\"temperature\":21.5,\"raw\":\"T=+21.5\"}");
  EXPECT_EQ(reports.All(), "");
}

// Only the readings move to the given topic. The availability keeps the one made from the name,
// which the last check relies on.
TEST(Sink, TopicComesFromTheOptionWhenGiven) {
  TestBroker broker;
  TestSubscriber subscriber(broker.Port(), "#");
  Reports reports;
  auto options = OptionsFor(broker, "lab", reports);
  options.topic = "home/attic/temp";
  auto sink = OpenForTest(options);
  ASSERT_TRUE(sink);
  sink->Deliver(NumberedReading(215));
  ASSERT_TRUE(subscriber.WaitForCount("home/attic/temp", 1));
  EXPECT_TRUE(subscriber.On("sensorctl/lab/temperature").empty());
  EXPECT_EQ(subscriber.On("sensorctl/lab/availability").back().payload, "online");
}

// Shows what a newcomer finds at the broker: exactly one retained message on each of three topics,
// even though the sink was opened three times.
TEST(Sink, ALaterSubscriberSeesTheLatestReadingAndTheDiscoveryConfigRetained) {
  TestBroker broker;
  Reports reports;
  auto options = OptionsFor(broker, "Lab 2", reports);
  options.haDiscovery = true;
  // Twice, as after a restart of the monitor: the config stays one and the same.
  for (int run = 0; run < 2; ++run) {
    auto sink = OpenForTest(options);
    ASSERT_TRUE(sink);
    // The first run sends r1 to r3 and the second r11 to r13, so a retained "r13" proves that the
    // last reading of the last run replaced the others.
    for (int n = 1; n <= 3; ++n) sink->Deliver(NumberedReading(run * 10 + n));
    // Waits before the sink is closed at the end of the loop body, so each run's three readings
    // are known to have been delivered before the next run begins.
    ASSERT_TRUE(sink->WaitUntilDelivered(std::chrono::seconds(10)));
  }
  {
    auto sink = OpenForTest(options);  // connected now, so "online"
    ASSERT_TRUE(sink);
    const std::string readings = "sensorctl/Lab 2/temperature";
    const std::string availability = "sensorctl/Lab 2/availability";
    // The connection's own publications (the config, then "online") may
    // still be on their way when the sink is open: a subscriber that came
    // meanwhile got the old "offline" and then both live, not retained.
    // Once "online" is at the broker, the config before it is too.
    TestSubscriber online(broker.Port(), availability);
    ASSERT_TRUE(online.WaitUntil(
        [](const std::vector<Message>& m) { return !m.empty() && m.back().payload == "online"; }));

    // In MQTT "#" does not match topics that begin with "$", so the broker's own statistics cannot
    // upset the count of three.
    TestSubscriber later(broker.Port(), "#");
    const std::string discovery = "homeassistant/device/sensorctl_Lab_2_f636682a/config";
    // At least three here, exactly three after the pause: the wait alone would be satisfied before
    // a fourth, unwanted message came.
    ASSERT_TRUE(later.WaitUntil([](const std::vector<Message>& m) { return m.size() >= 3; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // anything else retained would be here now
    const auto all = later.Messages();
    ASSERT_EQ(all.size(), 3u);
    // A broker sets this flag on what it had stored when the subscription was made; a message
    // passed on live would come without it.
    for (const auto& message : all) EXPECT_TRUE(message.retained) << message.topic;

    ASSERT_EQ(later.On(readings).size(), 1u);
    EXPECT_EQ(json::parse(later.On(readings)[0].payload).at("raw"), "r13");
    ASSERT_EQ(later.On(availability).size(), 1u);
    EXPECT_EQ(later.On(availability)[0].payload, "online");
    ASSERT_EQ(later.On(discovery).size(), 1u);

    const auto config = json::parse(later.On(discovery)[0].payload);
    EXPECT_EQ(config.at("dev").at("identifiers"), json::array({"sensorctl_Lab_2_f636682a"}));
    EXPECT_EQ(config.at("dev").at("name"), "Lab 2");
    EXPECT_EQ(config.at("availability"),
              json::parse(R"([{"topic":"sensorctl/Lab 2/availability","payload_available":"online",)"
                          R"("payload_not_available":"offline"}])"));
    const auto& temperature = config.at("cmps").at("temperature");
    EXPECT_EQ(temperature.at("p"), "sensor");
    EXPECT_EQ(temperature.at("device_class"), "temperature");
    // The literal is split because a hex escape takes in every hex digit that follows: "\xB0C"
    // would be read as one escape with the C in it.
    EXPECT_EQ(temperature.at("unit_of_measurement"), "\xC2\xB0" "C");  // UTF-8, whatever the build's charset
    EXPECT_EQ(temperature.at("state_class"), "measurement");
    EXPECT_EQ(temperature.at("state_topic"), readings);
    EXPECT_EQ(temperature.at("value_template"), "{{ value_json.temperature }}");
    // The same unique_id as when the temperature had a config of its own: its history carries over.
    EXPECT_EQ(temperature.at("unique_id"), "sensorctl_Lab_2_f636682a_temperature");
    // Entity ids are lower case, so "Lab" becomes "lab" here while the unique_id above keeps its
    // capital.
    EXPECT_EQ(temperature.at("default_entity_id"), "sensor.sensorctl_lab_2_f636682a_temperature");
    EXPECT_FALSE(temperature.contains("object_id"));
    EXPECT_FALSE(temperature.contains("expire_after"));
  }
  EXPECT_EQ(reports.All(), "");
}

// The sink is destroyed at the end of the inner block, right after 200 readings were handed over
// without waiting. None may be lost, and "offline" must come after them.
TEST(Sink, ClosingDeliversWhatIsHeldThenSaysOffline) {
  TestBroker broker;
  TestSubscriber subscriber(broker.Port(), "sensorctl/#");
  Reports reports;
  {
    auto sink = OpenForTest(OptionsFor(broker, "lab", reports));
    ASSERT_TRUE(sink);
    for (int n = 0; n < 200; ++n) sink->Deliver(NumberedReading(n));
  }
  // Waiting for "offline" as the last message is enough to count the readings afterwards, since it
  // is sent behind them on the same connection.
  ASSERT_TRUE(subscriber.WaitUntil([](const std::vector<Message>& m) {
    return !m.empty() && m.back().payload == "offline";
  }));
  const auto all = subscriber.Messages();
  EXPECT_EQ(subscriber.On("sensorctl/lab/temperature").size(), 200u);
  EXPECT_EQ(all.front().topic, "sensorctl/lab/availability");
  EXPECT_EQ(all.front().payload, "online");
  EXPECT_EQ(all.back().topic, "sensorctl/lab/availability");
}

// Follows the port's state through a change, a repeated call and a broker restart. The state has
// to be remembered by the sink, because it changes nothing while the connection is being made
// again.
TEST(Sink, ThePortsAvailabilityIsSaidAtOnceAndAgainAfterEveryConnection) {
  TestBroker broker;
  const std::string availability = "sensorctl/lab/availability", readings = "sensorctl/lab/temperature";
  TestSubscriber subscriber(broker.Port(), "sensorctl/lab/#");
  Reports reports;
  auto sink = OpenForTest(OptionsFor(broker, "lab", reports));
  ASSERT_TRUE(sink);
  EXPECT_TRUE(sink->Status().connected);

  sink->SetPortAvailable(false);
  sink->SetPortAvailable(false);  // no change: nothing said
  sink->Deliver(NumberedReading(1));  // after whatever was said, on the same connection
  ASSERT_TRUE(subscriber.WaitForCount(readings, 1));
  std::vector<std::string> said;
  // The reading has arrived, so whatever was said before it has too; a second "offline" would be
  // in this list.
  for (const auto& message : subscriber.On(availability)) said.push_back(message.payload);
  EXPECT_EQ(said, (std::vector<std::string>{"online", "offline"}));

  // A connection made while the port is away says offline, not online: the
  // retained state is that once a reading sent after it has arrived.
  broker.Stop();
  // Without seeing the connection go down first, the wait after the restart could be met by the
  // old connection's state.
  ASSERT_TRUE(Eventually([&] { return !sink->Status().connected; }));
  broker.Start();
  ASSERT_TRUE(Eventually([&] { return sink->Status().connected; }, std::chrono::seconds(15))) << reports.All();
  sink->Deliver(NumberedReading(2));
  // Subscribes after the restart. r2 may reach it either retained or live, so the wait looks for
  // r2's raw text and not for a number of messages.
  TestSubscriber later(broker.Port(), "sensorctl/lab/#");
  ASSERT_TRUE(later.WaitUntil([&](const std::vector<Message>& m) {
    for (const auto& message : m)
      if (message.topic == readings && json::parse(message.payload).at("raw") == "r2") return true;
    return false;
  }, std::chrono::seconds(15)));
  ASSERT_FALSE(later.On(availability).empty());
  EXPECT_EQ(later.On(availability).back().payload, "offline");

  sink->SetPortAvailable(true);
  ASSERT_TRUE(later.WaitUntil([&](const std::vector<Message>& m) {
    return !m.empty() && m.back().topic == availability && m.back().payload == "online";
  }));
}

// The will is left with the broker when the connection is made, and the broker publishes it when
// the connection ends without a proper goodbye.
TEST(Sink, TheLastWillSaysOfflineWhenTheMonitorDies) {
  TestBroker broker;
  TestSubscriber subscriber(broker.Port(), "sensorctl/lab/availability");
  ChildProcess monitor({MQTT_SINK_DRIVER, "monitor", "--mqtt", broker.Url(), "--name", "lab"}, broker.Dir());
  ASSERT_TRUE(monitor.WaitForOutput("ready", std::chrono::seconds(10))) << monitor.Errors();
  ASSERT_TRUE(subscriber.WaitForCount("sensorctl/lab/availability", 1));
  EXPECT_EQ(subscriber.Messages().back().payload, "online");

  // SIGKILL cannot be caught, so the process has no chance to say "offline" itself; the second
  // message can only be the will.
  monitor.Kill(SIGKILL);
  ASSERT_TRUE(subscriber.WaitForCount("sensorctl/lab/availability", 2));
  EXPECT_EQ(subscriber.Messages().back().payload, "offline");
  // ...and kept for whoever looks later.
  TestSubscriber later(broker.Port(), "sensorctl/lab/availability");
  ASSERT_TRUE(later.WaitForCount("sensorctl/lab/availability", 1));
  EXPECT_EQ(later.Messages().back().payload, "offline");
}

// One way of giving the login and whether the broker takes it. The credential is optional because
// an empty file and no directory at all are different cases.
struct LoginCase {
  const char* what;
  std::string user;
  std::string passwordFileText;  // empty: no file
  std::string passwordEnv;       // empty: the variable unset
  bool accepted;
  // $CREDENTIALS_DIRECTORY/mqtt-password, as systemd's LoadCredential= hands it in; none: no such directory.
  std::optional<std::string> credential = std::nullopt;
};

// The rows fix the order in which the sources count: file, then systemd credential, then
// environment. Each step is shown by putting the right password in the earlier source and the
// wrong one in the later.
TEST(Sink, TheBrokerLoginIsCheckedAtStartAndAWrongPasswordIsAClearFailure) {
  const TestBroker::Login login{"sensor", "right-Pa55"};
  TestBroker broker(&login);
  const std::string wrong = "wrong-Pa55";
  const LoginCase cases[] = {
      {"the password from a file", "sensor", "right-Pa55\n", "", true},
      // Notepad's byte-order mark and line end are no part of the password.
      {"the password from a file saved by Notepad", "sensor", "\xEF\xBB\xBFright-Pa55\r\n", "", true},
      {"the password from a credential with a byte-order mark", "sensor", "", "", true, "\xEF\xBB\xBFright-Pa55"},
      {"the password from the environment", "sensor", "", "right-Pa55", true},
      {"a wrong password", "sensor", wrong + "\n", "", false},
      {"a wrong password from the environment", "sensor", "", wrong, false},
      {"no password", "sensor", "", "", false},
      {"no login at all", "", "", "", false},
      {"the password from the systemd credential", "sensor", "", "", true, "right-Pa55\n"},
      {"the file before the credential", "sensor", "right-Pa55\n", "", true, wrong},
      {"the credential before the environment", "sensor", "", wrong, true, "right-Pa55"},
      {"an empty credential (the unit's default) leaves it to the environment", "sensor", "", "right-Pa55", true,
       ""},
      {"a wrong password from the credential", "sensor", "", "", false, wrong},
  };
  // Shared by all rows. Writing a file replaces the earlier contents, and a credential left from
  // the row before is not looked at, because the directory is only named in the environment when a
  // row has one.
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reports reports;
    auto options = OptionsFor(broker, "lab", reports);
    options.user = c.user;
    options.passwordEnv = "SENSORCTL_TEST_MQTT_PASSWORD";
    if (!c.passwordFileText.empty()) {
      options.passwordFile = dir.Path() + "/password";
      // The stream is a temporary, closed at the end of this statement, so the text is on disk
      // before the sink opens the file.
      std::ofstream(options.passwordFile) << c.passwordFileText;
    }
    if (c.passwordEnv.empty()) {
      unsetenv(options.passwordEnv.c_str());
    } else {
      setenv(options.passwordEnv.c_str(), c.passwordEnv.c_str(), 1);
    }
    // Tests whether there is a value, not whether it is empty: the row with "" must write an empty
    // file and see the sink go on to the environment variable.
    if (c.credential) {
      std::ofstream(dir.Path() + "/mqtt-password") << *c.credential;
      setenv("CREDENTIALS_DIRECTORY", dir.Path().c_str(), 1);
    }
    auto opened = OpenMqttSink(options);
    // Both variables are removed before the first assertion that can leave the test, so a failing
    // row leaves nothing in the environment for later tests.
    unsetenv(options.passwordEnv.c_str());
    unsetenv("CREDENTIALS_DIRECTORY");
    const std::string error = opened.Failure().message;
    ASSERT_EQ(opened.Ok(), c.accepted) << error;
    if (c.accepted) {
      const auto sink = opened.Take();
      sink->Deliver(NumberedReading(1));
      // Being opened is not enough: the reading must also be acknowledged over the connection that
      // was logged in.
      EXPECT_TRUE(static_cast<MosquittoSink&>(*sink).WaitUntilDelivered(std::chrono::seconds(10)));
      continue;
    }
    EXPECT_NE(error.find("refused the connection"), std::string::npos) << error;
    EXPECT_NE(error.find("not authorised"), std::string::npos) << error;
    EXPECT_NE(error.find(broker.Url()), std::string::npos) << error;
    // Neither password may be in the message, not even the wrong one, since that is often the
    // right one with a slip of the finger.
    EXPECT_EQ(error.find(wrong), std::string::npos) << error;
    EXPECT_EQ(error.find("right-Pa55"), std::string::npos) << error;
  }
}

// The same refusal seen from outside: exit code, and the message on the error output. The password
// comes in SENSORCTL_MQTT_PASSWORD without any option naming that variable.
TEST(Sink, TheDriverExitsWith7ForAWrongPassword) {
  const TestBroker::Login login{"sensor", "right-Pa55"};
  TestBroker broker(&login);
  ChildProcess monitor({MQTT_SINK_DRIVER, "monitor", "--mqtt", broker.Url(), "--mqtt-user", "sensor"}, broker.Dir(),
                       {{"SENSORCTL_MQTT_PASSWORD", "wrong-Pa55"}});
  monitor.CloseInput();
  EXPECT_EQ(monitor.Wait(std::chrono::seconds(15)), 7);
  EXPECT_NE(monitor.Errors().find("sensorctl: MQTT: the broker at " + broker.Url() + " refused the connection"),
            std::string::npos)
      << monitor.Errors();
  EXPECT_EQ(monitor.Errors().find("wrong-Pa55"), std::string::npos);
}

// `change` spoils options that are otherwise usable, and `says` is a part of the message that
// names that very cause.
struct StartCase {
  const char* what;
  std::function<void(MqttOptions&)> change;
  const char* says;
};

// Beyond failing, a start must say which option was at fault, and soon: several rows give files or
// hosts that could keep a careless reader waiting.
TEST(Sink, WhatCannotBeUsedFailsAtStartAndSaysWhy) {
  TempDir dir;
  // The broker is destroyed when the lambda returns; the URL is copied out before that and then
  // points at a port where the connection is refused.
  const std::string closedPort = [] {
    TestBroker gone;  // a port that was free a moment ago, with nobody on it now
    const auto url = gone.Url();
    return url;
  }();
  const StartCase cases[] = {
      {"a URL of another kind", [](MqttOptions& o) { o.url = "http://127.0.0.1"; }, "expected mqtt://HOST"},
      {"a bad port", [](MqttOptions& o) { o.url = "mqtt://127.0.0.1:99999"; }, "the port must be"},
      {"no broker there", [&](MqttOptions& o) { o.url = closedPort; }, "Connection refused"},
      {"a host that does not resolve", [](MqttOptions& o) { o.url = "mqtt://no-such-host.invalid"; },
       "cannot be resolved"},
      {"a CA file without mqtts", [](MqttOptions& o) { o.cafile = "/etc/ssl/certs/ca-certificates.crt"; },
       "--mqtt-cafile is for an mqtts://"},
      {"a CA file that is not there",
       [&](MqttOptions& o) {
         // The URL has to be mqtts here, or the row would stop at the rule about a CA file without
         // mqtts and never get to the missing file.
         o.url = "mqtts://127.0.0.1";
         o.cafile = dir.Path() + "/missing.pem";
       },
       "--mqtt-cafile"},
      {"a name with a slash", [](MqttOptions& o) { o.name = "lab/1"; }, "--name \"lab/1\""},
      {"a topic with a wildcard", [](MqttOptions& o) { o.topic = "sensors/#"; }, "--topic \"sensors/#\""},
      {"a password file that is not there",
       [&](MqttOptions& o) {
         o.user = "sensor";
         o.passwordFile = dir.Path() + "/missing";
       },
       "cannot be read"},
      {"a password file without a user",
       [&](MqttOptions& o) {
         o.passwordFile = dir.Path() + "/pw";
         // The file exists and has a password in it, so the missing user is the only thing left to
         // complain about.
         std::ofstream(o.passwordFile) << "x\n";
       },
       "needs --mqtt-user"},
      // Read without a bound, /dev/zero filled the memory; a FIFO blocked.
      {"a password file that is a device",
       [](MqttOptions& o) {
         o.user = "sensor";
         o.passwordFile = "/dev/zero";
       },
       "--mqtt-password-file /dev/zero: not a regular file"},
      {"a password file that is a FIFO",
       [&](MqttOptions& o) {
         o.user = "sensor";
         o.passwordFile = dir.Path() + "/fifo";
         // The pipe is made when the row runs, not when the table is built. An ASSERT is allowed
         // here because the lambda returns nothing; a failure leaves only the lambda.
         ASSERT_EQ(::mkfifo(o.passwordFile.c_str(), 0600), 0);
       },
       "fifo: not a regular file"},
      {"a password file larger than a password can be",
       [&](MqttOptions& o) {
         o.user = "sensor";
         o.passwordFile = dir.Path() + "/big";
         // One byte over the limit of 4096, the smallest size that must be refused.
         std::ofstream(o.passwordFile) << std::string(4097, 'x');
       },
       "larger than a password can be (4096 bytes at most)"},
      {"a password file with only a line end",
       [&](MqttOptions& o) {
         o.user = "sensor";
         o.passwordFile = dir.Path() + "/blank";
         std::ofstream(o.passwordFile) << "\r\n";
       },
       "blank: empty, or its first line is: no password"},
      // Named on the command line, a variable must hold the password: unset,
      // the monitor logged in with none and heard only "not authorised".
      {"a password variable that is not set",
       [](MqttOptions& o) {
         o.user = "sensor";
         o.passwordEnv = "SENSORCTL_TEST_UNSET_PASSWORD";
         // This flag makes an unset variable a failure at once. The login test's "no password" row
         // leaves it alone with the variable unset, gets as far as the broker and hears "not
         // authorised".
         o.passwordEnvGiven = true;
         ::unsetenv(o.passwordEnv.c_str());
       },
       "--mqtt-password-env SENSORCTL_TEST_UNSET_PASSWORD: the variable is not set"},
      {"a name that is not UTF-8", [](MqttOptions& o) { o.name = "lab\xFF"; }, "--name: not valid UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MqttOptions options;
    // Rows that keep this URL expect words about their own option. If that option were let
    // through, the failure to connect would have a different text and the row would fail.
    options.url = "mqtt://127.0.0.1:1";
    Reports reports;
    options.report = reports.Sink();
    c.change(options);
    const auto started = std::chrono::steady_clock::now();
    const std::string error = RefusalOf(options);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // Bounds each start on its own, so a row that ends with the right words but only after a long
    // wait is still a failure.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  }
}

// A peer that takes the connection (the kernel completes it on the
// listening socket) and never answers: the start fails in its own words.
TEST(Sink, ABrokerThatNeverAnswersFailsTheStartAtItsLimit) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The port in the zeroed address is 0, which lets the kernel choose a free one; getsockname
  // below then tells which, for the URL.
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const std::string url = "mqtt://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  MqttOptions options;
  options.url = url;
  options.connectTimeoutMs = 500;
  Reports reports;
  options.report = reports.Sink();
  // The whole message is compared, including the limit as it is written for people: 500 ms becomes
  // "0.50 s".
  EXPECT_EQ(RefusalOf(options), "MQTT: no answer from the broker at " + url + " within 0.50 s");
  EXPECT_EQ(reports.All(), "");
  ::close(listener);
}

// The same broker is tried with three settings: the CA that fits works, another CA fails, and none
// given fails too. The first part shows that the later refusals are due to the CA and not to the
// TLS listener.
TEST(Sink, MqttsTrustsTheGivenCaAndNoOther) {
  TestBroker broker(nullptr, true);
  TestSubscriber subscriber(broker.Port(), "sensorctl/#");  // on the plain listener
  Reports reports;
  auto options = OptionsFor(broker, "lab", reports);
  options.url = broker.TlsUrl();
  options.cafile = broker.CaFile();
  {
    auto sink = OpenForTest(options);
    ASSERT_TRUE(sink);
    sink->Deliver(NumberedReading(215));
    // The reading goes in over TLS and comes out at a subscriber on the plain port, so it really
    // passed through the broker.
    ASSERT_TRUE(subscriber.WaitForCount("sensorctl/lab/temperature", 1));
    EXPECT_EQ(nlohmann::json::parse(subscriber.On("sensorctl/lab/temperature")[0].payload).at("raw"), "r215");
  }
  // Nothing but the CA file changes from the sink that worked, so the refusal is down to the
  // certificate check.
  options.cafile = broker.OtherCaFile();
  std::string error = RefusalOf(options);
  EXPECT_NE(error.find("cannot connect to " + broker.TlsUrl() + ": TLS failed"), std::string::npos) << error;
  // Without --mqtt-cafile the system's CAs are asked, and they do not know this one either.
  options.cafile.clear();
  error = RefusalOf(options);
  EXPECT_NE(error.find("cannot connect to " + broker.TlsUrl() + ": TLS failed"), std::string::npos) << error;
}

}  // namespace
}  // namespace cfg::mqtt
