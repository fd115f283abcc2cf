// monitor --metrics, below the HTTP server: where it listens, what it counts
// from what the monitor loop says, and the exposition text it serves.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "fakes/FakeBrokerSink.h"
#include "sensorctl/http/MetricsAddress.h"
#include "sensorctl/http/HttpEndpoint.h"
#include "sensorctl/http/PrometheusExposition.h"
#include "sensorctl/line/ReadingOfReport.h"
#include "version/ProjectVersion.h"

namespace cfg::http {
namespace {

// Each accepted text is checked for both parts. A bare number keeps the loopback host, brackets
// are dropped from the stored IPv6 host, and a zone such as %eth0 stays with it. Both ends of the
// port range, 0 and 65535, are accepted.
TEST(MetricsAddress, APortAloneIsThisMachineAndEveryInterfaceOnlyWhenNamed) {
  const struct {
    const char* text;
    std::string host;
    int port;
  } good[] = {
      {"9100", "127.0.0.1", 9100},   {"0", "127.0.0.1", 0},
      {"127.0.0.1:9100", "127.0.0.1", 9100}, {"0.0.0.0:80", "0.0.0.0", 80},
      {"[::1]:9100", "::1", 9100},   {"[::]:65535", "::", 65535},
      {"localhost:9100", "localhost", 9100}, {"[fe80::1%eth0]:1", "fe80::1%eth0", 1},
  };
  for (const auto& c : good) {
    const auto address = ParseMetricsAddress(c.text);
    // The test stops here on a failure because the lines below dereference the address. The
    // streamed message is evaluated only when the check fails, so Failure() is not asked of a good
    // address.
    ASSERT_TRUE(address) << c.text << ": " << address.Failure().message;
    EXPECT_EQ(address->host, c.host) << c.text;
    EXPECT_EQ(address->port, c.port) << c.text;
  }
  // `says` is a fragment of the message, not the whole of it. A text without a colon is read as a
  // port, so "lab" fails as a number. "::1:9100" is refused because its last colon could belong to
  // the address or introduce the port. 65536 is the first value past the range, while "-1" already
  // fails for not being a number.
  const struct {
    const char* text;
    const char* says;
  } bad[] = {
      {"", "the port must be a number"},      {"::1:9100", "in brackets"},
      {":9100", "name the host"},             {"host:", "the port must be a number"},
      {"host:65536", "from 0 to 65535"},      {"host:-1", "the port must be a number"},
      {"host:91x", "the port must be a number"}, {"[::1]9100", "expected [IPv6]:PORT"},
      {"[::1]", "expected [IPv6]:PORT"},      {"[]:9100", "expected [IPv6]:PORT"},
      {"lab", "the port must be a number"},
  };
  for (const auto& c : bad) {
    const auto address = ParseMetricsAddress(c.text);
    EXPECT_FALSE(address) << c.text;
    const std::string& error = address.Failure().message;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
    EXPECT_EQ(address.Failure().code, core::WrongUsage) << c.text;
  }
}

TEST(MetricsAddress, ThePagesUrlOpensOnThisMachine) {
  const struct {
    const char* text;
    const char* url;
  } cases[] = {
      {"8424", "http://127.0.0.1:8424/"},           {"0.0.0.0:8424", "http://127.0.0.1:8424/"},
      {"[::]:8424", "http://[::1]:8424/"},          {"[fe80::1%eth0]:80", "http://[fe80::1%eth0]:80/"},
      {"gateway.local:8424", "http://gateway.local:8424/"}, {"192.168.1.20:8080", "http://192.168.1.20:8080/"},
  };
  for (const auto& c : cases) {
    const auto address = ParseMetricsAddress(c.text);
    ASSERT_TRUE(address) << c.text;
    EXPECT_EQ(PageUrl(*address), c.url);
  }
}

// Builds the reading through the same conversion as a received 'T' response, with a fixed arrival
// time in milliseconds since the clock's epoch, so that the timestamps expected below are exact.
core::Reading ReportAt(const std::string& text, long long unixMillis) {
  return line::ReadingOfReport(
      line::ReceivedResponse{{'T', text}, std::chrono::system_clock::time_point(std::chrono::milliseconds(unixMillis))});
}

// The value of the sample of `name`, or nothing when the exposition has none.
std::optional<std::string> Sample(const std::string& exposition, const std::string& name) {
  // Including the opening of the label set keeps out the HELP and TYPE lines, and also any metric
  // whose name merely begins with `name`. Samples without a leading sensor label are not found
  // this way.
  const std::string start = name + "{sensor=";
  // Goes line by line. Stepping to end + 1 relies on the last line ending in a line feed too.
  for (std::size_t at = 0; at < exposition.size();) {
    const std::size_t end = exposition.find('\n', at);
    const std::string line = exposition.substr(at, end - at);
    // The value follows the last space, so spaces inside a label do no harm:
    // `sensorctl_port_open{sensor="lab"} 1` gives "1".
    if (line.compare(0, start.size(), start) == 0) return line.substr(line.rfind(' ') + 1);
    at = end + 1;
  }
  return std::nullopt;
}

TEST(MetricsState, CountsWhatTheLoopSaysAndKeepsTheLastNumber) {
  MetricsState state("lab", false);
  // Takes a new snapshot at every call, so each check sees the state as the preceding event left
  // it.
  auto text = [&] { return PrometheusExposition(state.Snapshot()); };
  // Before anything: counters at zero, and no temperature or time made up.
  EXPECT_EQ(Sample(text(), "sensorctl_readings_total"), "0");
  EXPECT_EQ(Sample(text(), "sensorctl_reports_without_number_total"), "0");
  EXPECT_EQ(Sample(text(), "sensorctl_port_open"), "0");
  EXPECT_EQ(Sample(text(), "sensorctl_temperature_celsius"), std::nullopt);
  EXPECT_EQ(Sample(text(), "sensorctl_last_reading_timestamp_seconds"), std::nullopt);
  EXPECT_EQ(Sample(text(), "sensorctl_mqtt_connected"), std::nullopt);  // no --mqtt

  state.PortOpened("/dev/ttyUSB0");
  EXPECT_EQ(Sample(text(), "sensorctl_port_open"), "1");
  state.ReadingReceived(ReportAt("T=+2?.5", 1766570400123));  // no number first: still no temperature
  EXPECT_EQ(Sample(text(), "sensorctl_temperature_celsius"), std::nullopt);
  // A report without a number still counts as heard from the sensor: 1766570400123 ms is served as
  // seconds with three decimals.
  EXPECT_EQ(Sample(text(), "sensorctl_last_reading_timestamp_seconds"), "1766570400.123");
  // The millisecond parts 005 and 040 of these two reports need their zeros kept: 1766570402040
  // must become 1766570402.040, not 1766570402.40 or 1766570402.04.
  state.ReadingReceived(ReportAt("+20.94 C", 1766570401005));
  state.ReadingReceived(ReportAt("+2?.94 C", 1766570402040));  // the number stays the last one received
  const std::string all = text();
  EXPECT_EQ(Sample(all, "sensorctl_temperature_celsius"), "20.94");
  EXPECT_EQ(Sample(all, "sensorctl_last_reading_timestamp_seconds"), "1766570402.040");
  // The total includes the reports without a number: three arrived, and two of those had an
  // unreadable digit.
  EXPECT_EQ(Sample(all, "sensorctl_readings_total"), "3");
  EXPECT_EQ(Sample(all, "sensorctl_reports_without_number_total"), "2");
  // For the page: the number as the sensor wrote it, and the last report's own text.
  EXPECT_EQ(state.Snapshot().decimal, "20.94");
  EXPECT_EQ(state.Snapshot().lastRaw, "+2?.94 C");
  EXPECT_EQ(state.Snapshot().lastReadingMs, 1766570402040);

  // Waiting clears the open gauge and records the reason, but the port's name and the counters
  // stay.
  state.PortWaiting("/dev/ttyUSB0", "went away");
  EXPECT_EQ(Sample(text(), "sensorctl_port_open"), "0");
  EXPECT_EQ(state.Snapshot().waitingFor, "went away");
  EXPECT_EQ(state.Snapshot().port, "/dev/ttyUSB0");
  EXPECT_EQ(Sample(text(), "sensorctl_readings_total"), "3");  // kept while the port is away
  // Opened again first, so that the 0 below comes from Stopping() and not from the earlier wait.
  state.PortOpened("/dev/ttyUSB0");
  state.Stopping();
  EXPECT_EQ(Sample(text(), "sensorctl_port_open"), "0");
}

TEST(MetricsState, TheBrokersStateIsAskedAtEachScrape) {
  test::FakeBrokerSink broker;
  // Set before the broker is handed over, so the zeros below show that the state does not yet ask
  // it.
  broker.status = mqtt::BrokerStatus{true, 7};
  MetricsState state("lab", true);
  // Before the broker is opened (after the port): not connected, nothing dropped.
  EXPECT_EQ(Sample(PrometheusExposition(state.Snapshot()), "sensorctl_mqtt_connected"), "0");
  EXPECT_EQ(Sample(PrometheusExposition(state.Snapshot()), "sensorctl_mqtt_dropped_readings_total"), "0");
  // The state gets the broker's address and asks it again at later snapshots, so the broker has to
  // outlive that use; here it is declared before the state.
  state.BrokerOpened(&broker);
  EXPECT_EQ(Sample(PrometheusExposition(state.Snapshot()), "sensorctl_mqtt_dropped_readings_total"), "7");
  // Larger than 32 bits can hold, and expected in full digits without rounding or an exponent.
  broker.status = mqtt::BrokerStatus{true, 12345678901};
  const std::string text = PrometheusExposition(state.Snapshot());
  EXPECT_EQ(Sample(text, "sensorctl_mqtt_connected"), "1");
  EXPECT_EQ(Sample(text, "sensorctl_mqtt_dropped_readings_total"), "12345678901");
}

TEST(PrometheusExposition, EveryFamilyHasItsHelpAndTypeBeforeItsOneSample) {
  // Filled by hand with a temperature, a reading time and MQTT on, since those families are left
  // out when there is nothing to tell.
  MetricsSnapshot snapshot;
  snapshot.sensor = "lab";
  snapshot.temperature = "21.5";
  snapshot.lastReadingMs = 1766570400123;
  snapshot.mqtt = true;
  const std::string text = PrometheusExposition(snapshot);
  const struct {
    const char* name;
    const char* type;
  } families[] = {
      {"sensorctl_temperature_celsius", "gauge"},
      {"sensorctl_last_reading_timestamp_seconds", "gauge"},
      {"sensorctl_readings_total", "counter"},
      {"sensorctl_reports_without_number_total", "counter"},
      {"sensorctl_port_open", "gauge"},
      {"sensorctl_mqtt_connected", "gauge"},
      {"sensorctl_mqtt_dropped_readings_total", "counter"},
  };
  for (const auto& family : families) {
    const std::string name = family.name;
    const auto help = text.find("# HELP " + name + " ");
    const auto type = text.find("# TYPE " + name + " " + family.type + "\n");
    // The leading line feed ties the match to the start of a line; in the HELP and TYPE lines the
    // name follows a space instead.
    const auto sample = text.find("\n" + name + "{sensor=\"lab\"} ");
    ASSERT_NE(help, std::string::npos) << name;
    ASSERT_NE(type, std::string::npos) << name;
    ASSERT_NE(sample, std::string::npos) << name;
    EXPECT_LT(help, type) << name;
    EXPECT_LT(type, sample) << name;
  }
  EXPECT_EQ(text.back(), '\n');
}

// The version travels in the label and the value is just 1. This family has no sensor label, so
// the whole text is searched instead of using Sample().
TEST(PrometheusExposition, BuildInfoIsOneWithTheVersionAsItsLabel) {
  MetricsSnapshot snapshot;
  snapshot.sensor = "lab";
  snapshot.version = "0.1.0";
  const std::string text = PrometheusExposition(snapshot);
  EXPECT_NE(text.find("# TYPE sensorctl_build_info gauge\nsensorctl_build_info{version=\"0.1.0\"} 1\n"),
            std::string::npos)
      << text;
  // The state the monitor keeps carries this build's version.
  EXPECT_NE(PrometheusExposition(MetricsState("lab", false).Snapshot()).find("sensorctl_build_info{version=\"" +
                                                                             std::string(PROJECT_VERSION_TEXT) + "\"} 1"),
            std::string::npos);
}

// An unescaped quote, or a backslash at the end as in C:\lab\, would upset where the label value
// closes, and a raw line feed would split the sample. Commas, braces and equals signs mean nothing
// inside the quotes and stay.
TEST(PrometheusExposition, LabelValuesEscapeBackslashQuoteAndLineFeed) {
  const struct {
    std::string name, label;
  } cases[] = {
      {"lab", "lab"},
      {"a\"b", "a\\\"b"},
      {"C:\\lab\\", "C:\\\\lab\\\\"},
      {"two\nlines", "two\\nlines"},
      {"lab 2, {north}=x", "lab 2, {north}=x"},
      {"\xD0\xBB\xD0\xB0\xD0\xB1", "\xD0\xBB\xD0\xB0\xD0\xB1"},  // UTF-8 as it is
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrometheusLabelValue(c.name), c.label);
    MetricsSnapshot snapshot;
    snapshot.sensor = c.name;
    // The readings counter is served even from a snapshot with only its sensor set, so it can show
    // the label within a whole sample line.
    EXPECT_NE(PrometheusExposition(snapshot).find("sensorctl_readings_total{sensor=\"" + c.label + "\"} 0\n"),
              std::string::npos)
        << c.label;
  }
}

}  // namespace
}  // namespace cfg::http
