/*
 * Turns a parsed HTTP request into a complete answer: status, type, headers and body. Answer picks
 * the builder by path after checking path, method and Host in that order. The builders work on one
 * copy of the live state and, for stored readings, on a history source that may be null. RangeOf
 * and PointsOf turn query text into values or a failure, which the builders report as 400, while a
 * store that cannot be read becomes 503. Nothing here locks, so AnswerLoopbackNamesOnly has to be
 * called before requests arrive on another thread.
 */
#include "sensorctl/http/GatewaySite.h"

#include <charconv>
#include <chrono>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "sensorctl/formats/JsonText.h"
#include "sensorctl/formats/Timestamp.h"
#include "sensorctl/history/HistoryLines.h"
#include "sensorctl/history/TimeText.h"
#include "sensorctl/http/PageAssets.h"
#include "sensorctl/http/PageText.h"
#include "sensorctl/http/PrometheusExposition.h"

namespace cfg::http {

namespace {

constexpr char JsonType[] = "application/json; charset=utf-8";
constexpr char TextType[] = "text/plain; charset=utf-8";
// Used when points is not in the query at all; an empty points= is refused instead.
constexpr std::size_t DefaultPoints = 1000;

// Every answer: nothing cached that a reading makes old, nothing taken as
// another type, nothing of the page framed by another site.
void AddCommonHeaders(HttpAnswer& answer) {
  answer.headers.emplace_back("Cache-Control", "no-cache");
  answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
}

// Each answer of the site starts here, refusals included, so the common headers cannot be left
// out; callers add their own headers afterwards.
HttpAnswer Made(unsigned status, const char* type, std::string body) {
  HttpAnswer answer;
  answer.status = status;
  answer.type = type;
  answer.body = std::move(body);
  AddCommonHeaders(answer);
  return answer;
}

// The message goes in through the JSON library, so quotes from a query value quoted back in it are
// escaped.
HttpAnswer JsonError(unsigned status, const std::string& error) {
  return Made(status, JsonType, formats::JsonText(nlohmann::json{{"error", error}}) + "\n");
}

// An empty value counts as absent: with "?since=" the range still starts at the default, 24h.
std::string QueryValue(const HttpRequest& request, const std::string& key, const std::string& otherwise) {
  const auto found = request.query.find(key);
  return found == request.query.end() || found->second.empty() ? otherwise : found->second;
}

// since and until as `sensorctl history` takes them (24h, 7d, an ISO date
// or time, Unix milliseconds), since before until.
core::Expected<history::HistoryRange> RangeOf(const HttpRequest& request, std::int64_t nowMs) {
  const std::string since = QueryValue(request, "since", "24h");
  const std::string until = QueryValue(request, "until", "now");
  // Both ends are counted from the same nowMs, so since=24h with until=now spans exactly 86400000
  // ms.
  const core::Expected<std::int64_t> from = history::InstantMs(since, nowMs);
  if (!from) return core::UsageFailure("since=" + since + ": " + from.Failure().message);
  const core::Expected<std::int64_t> to = history::InstantMs(until, nowMs);
  if (!to) return core::UsageFailure("until=" + until + ": " + to.Failure().message);
  // Equal ends are refused too, so whoever gets a range can rely on sinceMs being below untilMs.
  if (*from >= *to) return core::UsageFailure("since=" + since + " is not before until=" + until);
  return history::HistoryRange{*from, *to};
}

core::Expected<std::size_t> PointsOf(const HttpRequest& request) {
  const auto found = request.query.find("points");
  if (found == request.query.end()) return DefaultPoints;
  const std::string& text = found->second;
  std::size_t points = 0;
  // from_chars accepts no leading space or plus sign, and for an unsigned type no minus. It stops
  // at the first other character, so "100x" parses as 100 and only the check of ptr refuses it. A
  // number too large for size_t comes back as an error in ec.
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), points);
  if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || points == 0 ||
      points > GatewaySite::MostPoints)
    return core::Outcome::Failure(core::WrongUsage, "points=" + text + ": a whole number from 1 to " +
                                                        std::to_string(GatewaySite::MostPoints));
  return points;
}

// Gives one of three shapes: a bucket with min, mean, max and count, a reading with its value, or
// a report without a number, whose value is null and whose raw text is added.
nlohmann::json PointJson(const history::HistoryPoint& point, bool bucket) {
  nlohmann::json json{{"t", point.timeMs}};
  if (bucket) {
    json["min"] = point.min;
    json["mean"] = point.mean;
    json["max"] = point.max;
    json["count"] = point.count;
  } else if (!point.value.empty()) {
    json["value"] = point.value;  // the sensor's decimal as it wrote it
  } else {
    json["value"] = nullptr;
    json["raw"] = point.raw;
  }
  return json;
}

// The sensor's name as a file name: letters, digits, . _ - alone.
std::string FileNamePart(const std::string& name) {
  std::string out;
  for (const char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '-';
    // Works byte by byte, so a letter of two bytes in UTF-8 becomes two underscores.
    out += plain ? c : '_';
  }
  // An empty name gives "sensor" and ".x" gives "sensor.x", since a leading dot would hide the
  // file on Unix systems.
  return out.empty() || out[0] == '.' ? "sensor" + out : out;
}

// Replaces the first occurrence alone and leaves the text as it is when there is none.
void Replace(std::string& text, const std::string& what, const std::string& with) {
  const std::size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
}

// The Host header's name without its port, lower case: "[::1]", "localhost".
std::string HostName(const std::string& host) {
  std::string name = host;
  // "[::1]:8080" is cut after the bracket, because its first colon is part of the address. Without
  // a closing bracket npos + 1 wraps to 0, and the empty name that results is no loopback name.
  if (!name.empty() && name[0] == '[') name = name.substr(0, name.find(']') + 1);
  else name = name.substr(0, name.find(':'));
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return name;
}

// This machine's own names, as HostName gives them: an address of 127/8
// as digits and dots alone (127.0.0.1.example.com is a name like any other).
bool LoopbackName(const std::string& name) {
  if (name == "localhost" || name == "[::1]") return true;
  if (name.compare(0, 4, "127.") != 0) return false;
  int dots = 0;
  for (const char c : name) {
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') return false;
  }
  // The short form "127.1" has one dot and is refused.
  return dots == 3;
}

// Must be kept in step with Answer: a path handled there but not listed here gets a 404, and one
// listed here without a branch there would reach the asset lookup, which expects to find
// something.
bool Known(const std::string& path) {
  return path == "/" || path == "/metrics" || path == "/api/state" || path == "/api/readings" ||
         path == "/readings.csv" || FindPageAsset(path) != nullptr;
}

}  // namespace

// Neither state nor history is owned; both must outlive the site.
GatewaySite::GatewaySite(const LiveState& state, const HistorySource* history, std::function<std::int64_t()> nowMs)
    : state_(state), history_(history), nowMs_(std::move(nowMs)) {}

bool GatewaySite::IsLoopback(const std::string& host) {
  // A listening address as given: an IPv6 one without its brackets.
  return LoopbackName(host.find(':') != std::string::npos ? "[" + host + "]" : HostName(host));
}

std::int64_t GatewaySite::SystemNowMs() { return formats::UnixMillis(std::chrono::system_clock::now()); }

// The path is checked before the method, so a POST to an unknown path gets 404, not 405. HEAD gets
// the same answer as GET here, body included.
HttpAnswer GatewaySite::Answer(const HttpRequest& request) const {
  if (!Known(request.path))
    return Made(404, TextType, "Not found: the page is at /, the metrics at /metrics\n");
  if (request.method != "GET" && request.method != "HEAD") {
    HttpAnswer refused = Made(405, TextType, "Only GET and HEAD\n");
    // HTTP requires a 405 to list the methods that are allowed.
    refused.headers.emplace_back("Allow", "GET, HEAD");
    return refused;
  }
  // Has to stay above the Host check, so that a scraper may reach the machine under any name while
  // the page and API refuse it.
  if (request.path == "/metrics") return Made(200, PrometheusContentType, PrometheusExposition(state_.Snapshot()));
  // A request without a Host, which HTTP/1.0 permits, is let through, as it names no other
  // machine.
  if (loopbackNamesOnly_ && !request.host.empty() && !LoopbackName(HostName(request.host)))
    return Made(403, TextType, "Host " + request.host + ": served on this machine alone, the page answers to "
                               "localhost, 127.0.0.1 and [::1] (to open it from elsewhere, serve it on 0.0.0.0)\n");
  if (request.path == "/") return Page();
  if (request.path == "/api/state") return State();
  if (request.path == "/api/readings") return Readings(request);
  if (request.path == "/readings.csv") return Csv(request);
  // Never null here: Known let the path pass and the other known paths have returned above.
  const PageAsset* asset = FindPageAsset(request.path);
  return Made(200, asset->type, std::string(reinterpret_cast<const char*>(asset->data), asset->size));
}

HttpAnswer GatewaySite::Page() const {
  const PageAsset* page = FindPageAsset("/");
  // A copy for this request, since the placeholders are filled in below and the built-in asset
  // must stay unchanged.
  std::string html(reinterpret_cast<const char*>(page->data), page->size);
  const MetricsSnapshot now = state_.Snapshot();
  // The name goes in twice, each time through the encoder for its place: as HTML text here and as
  // JSON below.
  Replace(html, "{{name}}", HtmlEscaped(now.sensor));
  Replace(html, "{{boot}}", ScriptJson({{"name", now.sensor}, {"history", history_ != nullptr}}));
  HttpAnswer answer = Made(200, "text/html; charset=utf-8", std::move(html));
  // Whatever a text might hold, the page runs no script but its own and
  // talks to no one but the gateway.
  answer.headers.emplace_back("Content-Security-Policy",
                              "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
                              "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
  answer.headers.emplace_back("Referrer-Policy", "no-referrer");
  return answer;
}

HttpAnswer GatewaySite::State() const {
  const MetricsSnapshot now = state_.Snapshot();
  // Read after the snapshot: the other way round, a reading that arrives in between could be newer
  // than nowMs and give a negative age.
  const std::int64_t nowMs = nowMs_();
  nlohmann::json json{{"name", now.sensor},
                      {"version", now.version},
                      {"port", now.port},
                      {"portOpen", now.portOpen},
                      {"waitingFor", now.portOpen || now.waitingFor.empty() ? nlohmann::json() : nlohmann::json(now.waitingFor)},
                      {"readings", now.readings},
                      {"nowMs", nowMs},
                      {"history", history_ != nullptr}};
  // The last number as the sensor wrote it, and the last report's text (a
  // report without a number leaves the number before it).
  json["temperature"] = now.temperature ? nlohmann::json(now.decimal) : nlohmann::json();
  json["raw"] = now.lastReadingMs ? nlohmann::json(now.lastRaw) : nlohmann::json();
  json["lastReadingMs"] = now.lastReadingMs ? nlohmann::json(*now.lastReadingMs) : nlohmann::json();
  const bool read = now.lastReadingMs.has_value();
  // The 0 is only a filler; without a reading ageMs is sent as null.
  const std::int64_t age = read ? nowMs - *now.lastReadingMs : 0;
  json["ageMs"] = read ? nlohmann::json(age) : nlohmann::json();
  // Null when silence is not watched. With 30000, an age of 30000 is not yet silent but 30001 is;
  // before the first reading silent stays false, however long the port has been open.
  json["silenceAfterMs"] = now.silenceAfterMs > 0 ? nlohmann::json(now.silenceAfterMs) : nlohmann::json();
  // Silent: the port open and no reading for the time --expect-period allows.
  json["silent"] = now.portOpen && now.silenceAfterMs > 0 && read && age > now.silenceAfterMs;
  return Made(200, JsonType, formats::JsonText(json) + "\n");
}

// The query is checked in full before the store is read, and each refusal is JSON, like the answer
// itself.
HttpAnswer GatewaySite::Readings(const HttpRequest& request) const {
  if (!history_) return JsonError(404, "no history is kept: start the monitor with --history FILE");
  const core::Expected<history::HistoryRange> range = RangeOf(request, nowMs_());
  if (!range) return JsonError(400, range.Failure().message);
  const core::Expected<std::size_t> points = PointsOf(request);
  if (!points) return JsonError(400, points.Failure().message);
  const core::Expected<history::HistorySeries> series = history_->AtMost(*range, *points);
  if (!series) return JsonError(503, series.Failure().message);
  nlohmann::json json{{"since", range->sinceMs},
                      {"until", range->untilMs},
                      {"buckets", series->buckets},
                      {"bucketMs", series->bucketMs}};
  // Set to an array first, so that a range without readings gives [] and not null.
  nlohmann::json& list = json["points"] = nlohmann::json::array();
  for (const history::HistoryPoint& point : series->points) list.push_back(PointJson(point, series->buckets));
  nlohmann::json& gaps = json["gaps"] = nlohmann::json::array();
  for (const history::HistoryGap& gap : series->gaps)
    gaps.push_back({{"from", gap.fromMs}, {"until", gap.untilMs}, {"why", gap.why}});
  return Made(200, JsonType, formats::JsonText(json) + "\n");
}

// Works like Readings, but refuses in plain text and takes a bucket length instead of a number of
// points.
HttpAnswer GatewaySite::Csv(const HttpRequest& request) const {
  if (!history_) return Made(404, TextType, "No history is kept: start the monitor with --history FILE\n");
  const core::Expected<history::HistoryRange> range = RangeOf(request, nowMs_());
  if (!range) return Made(400, TextType, range.Failure().message + "\n");
  const auto every = request.query.find("every");
  // Empty means that every was not given, and AtMost then chooses between readings and buckets. An
  // every= without a value is refused, unlike an empty since or until.
  std::optional<std::int64_t> bucketMs;
  if (every != request.query.end()) {
    bucketMs = history::DurationMs(every->second);
    if (!bucketMs) return Made(400, TextType, "every=" + every->second + ": a length such as 10m, 1h or 1d\n");
  }
  // With every=1h the buckets are 3600000 ms long, however few readings the range holds.
  const core::Expected<history::HistorySeries> series =
      bucketMs ? history_->Buckets(*range, *bucketMs) : history_->AtMost(*range, MostCsvRows);
  if (!series) return Made(503, TextType, series.Failure().message + "\n");
  const MetricsSnapshot now = state_.Snapshot();
  std::string body;
  history::WriteHistoryLines(*series, history::HistoryFormat::Csv, false, now.sensor, [&body](const std::string& line) {
    body += line;
    body += "\r\n";  // as RFC 4180 ends its records
  });
  HttpAnswer answer = Made(200, "text/csv; charset=utf-8", std::move(body));
  // FileNamePart leaves no quote or line break that could end the header value early: "Lab 1"
  // becomes "Lab_1-readings.csv".
  answer.headers.emplace_back("Content-Disposition",
                              "attachment; filename=\"" + FileNamePart(now.sensor) + "-readings.csv\"");
  return answer;
}

}  // namespace cfg::http
