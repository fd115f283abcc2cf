#include "sensorctl/program/JunitReport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "port/ReportFiles.h"
#include "sensorctl/formats/Timestamp.h"

namespace cfg::program {

namespace {

// The length of the UTF-8 character at text[at] if XML 1.0 can hold it;
// 0 for a control character, a byte that is no UTF-8 (a port's name is
// whatever bytes the file system holds), a surrogate, U+FFFE or U+FFFF.
std::size_t XmlCharacterLength(const std::string& text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
  std::size_t more = 0;
  if (lead >= 0xC2 && lead <= 0xDF) more = 1;
  else if (lead >= 0xE0 && lead <= 0xEF) more = 2;
  else if (lead >= 0xF0 && lead <= 0xF4) more = 3;
  if (more == 0 || text.size() - at <= more) return 0;
  std::uint32_t code = lead & (0x3Fu >> more);
  for (std::size_t i = 1; i <= more; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3Fu);
  }
  const bool overlong = (more == 2 && code < 0x800) || (more == 3 && code < 0x10000);
  if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF)
    return 0;
  return more + 1;
}

const char* EntityOf(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    case '\t': return "&#9;";
    case '\n': return "&#10;";
    case '\r': return "&#13;";
    default: return nullptr;
  }
}

// Text for an attribute or an element: the five markup characters as
// entities; tab, LF and CR as references, which an attribute keeps (a
// parser turns them into spaces there otherwise); control characters XML
// 1.0 cannot hold left out, and U+FFFD for each byte that is no UTF-8 (as
// the JSON records have it), so that the file is always well-formed.
std::string Escaped(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    const char* entity = EntityOf(c);
    const std::size_t length = entity ? 1 : XmlCharacterLength(text, at);
    if (entity) {
      out += entity;
    } else if (length > 0) {
      out.append(text, at, length);
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      out += "\uFFFD";
    }
    at += std::max<std::size_t>(length, 1);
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
         "\" timestamp=\"" + formats::IsoTimestamp(runStarted, false) + "\">\n";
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

core::Outcome CheckJunitFile(const std::string& path) {
  std::string error;
  if (path.empty() || CanReplaceWholeFile(path, error)) return {};
  return core::Outcome::Failure(core::WrongUsage, error);
}

core::Outcome WriteJunitFile(const std::string& path, const std::vector<PassRecord>& records,
                             const ProgramSettings& settings, std::chrono::system_clock::time_point runStarted) {
  std::string error;
  if (path.empty() || ReplaceWholeFile(path, JunitXml(records, settings, runStarted), error)) return {};
  return core::Outcome::Failure(core::OutputFailed, error);
}

}  // namespace cfg::program
