#include "sensorctl/program/JunitReport.h"

#include <cstdio>

#include "sensorctl/readings/Timestamp.h"

namespace cfg::cli {

namespace {

// Text for an attribute or an element: the five markup characters as
// entities, and control characters XML 1.0 cannot hold left out.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += c;
    }
  }
  return out;
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

std::string Property(const std::string& name, const std::string& value) {
  return "      <property name=\"" + name + "\" value=\"" + Escaped(value) + "\"/>\n";
}

}  // namespace

std::string JunitXml(const std::vector<PassRecord>& records, const ProgramSettings& settings,
                     std::chrono::system_clock::time_point runStarted) {
  std::size_t failures = 0;
  auto runEnded = runStarted;
  for (const PassRecord& record : records) {
    if (!record.Passed()) ++failures;
    if (record.ended > runEnded) runEnded = record.ended;
  }
  const std::string counts = "tests=\"" + std::to_string(records.size()) + "\" failures=\"" +
                             std::to_string(failures) + "\" errors=\"0\"";
  const std::string time =
      Seconds(std::chrono::duration<double>(runEnded - runStarted).count());
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml += "<testsuites name=\"sensorctl program\" " + counts + " time=\"" + time + "\">\n";
  xml += "  <testsuite name=\"sensorctl program\" " + counts + " skipped=\"0\" time=\"" + time +
         "\" timestamp=\"" + IsoTimestamp(runStarted, false) + "\">\n";
  xml += "    <properties>\n" + Property("channel", std::to_string(settings.channel)) +
         Property("period", std::to_string(settings.period)) +
         Property("store", settings.store ? "true" : "false") +
         Property("to_work", settings.toWork ? "true" : "false") + "    </properties>\n";
  for (const PassRecord& record : records) {
    xml += "    <testcase classname=\"sensorctl.program\" name=\"" + Escaped(record.port) +
           "\" time=\"" + Seconds(record.Seconds()) + "\"";
    const std::string line = PassLine(record, settings);
    if (record.Passed()) {
      xml += ">\n      <system-out>" + Escaped(line) + "</system-out>\n    </testcase>\n";
      continue;
    }
    xml += ">\n      <failure type=\"" + Escaped(record.pass.failedStep) + "\" message=\"" +
           Escaped(FailureText(record)) + "\">" + Escaped(line) + "\nexit code " +
           std::to_string(static_cast<int>(record.outcome.code)) + "</failure>\n    </testcase>\n";
  }
  xml += "  </testsuite>\n</testsuites>\n";
  return xml;
}

}  // namespace cfg::cli
