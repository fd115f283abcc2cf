// The gateway's site below the HTTP server: which paths and methods it
// answers, the page with a hostile name, the state, and the readings API
// and CSV over a history that records what it was asked.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sensorctl/http/GatewaySite.h"
#include "sensorctl/formats/JsonText.h"
#include "sensorctl/http/PageText.h"
#include "sensorctl/http/PrometheusExposition.h"

namespace cfg::http {
namespace {

constexpr std::int64_t Now = 1798185600000;  // 2026-12-25T00:00:00Z
constexpr std::int64_t Hour = 3600 * 1000;

// The tests change `snapshot` after the site is built, and the next answer shows the change.
class FixedState : public LiveState {
 public:
  MetricsSnapshot snapshot;
  MetricsSnapshot Snapshot() const override { return snapshot; }
};

// Answers with `series` (or fails with `error`) and keeps what it was asked.
class RecordedHistory : public HistorySource {
 public:
  history::HistorySeries series;
  std::string error;  // non-empty: every query fails with it
  // Mutable because the interface's queries are const. `ranges` grows with both kinds of query,
  // `points` only with AtMost and `bucketMs` only with Buckets, so equal indices belong together
  // only while one kind has been asked.
  mutable std::vector<history::HistoryRange> ranges;
  mutable std::vector<std::size_t> points;
  mutable std::vector<std::int64_t> bucketMs;

  // The question is recorded before the answer is chosen, so a query that fails is counted too.
  core::Expected<history::HistorySeries> AtMost(history::HistoryRange range, std::size_t most) const override {
    ranges.push_back(range);
    points.push_back(most);
    return Answer();
  }
  core::Expected<history::HistorySeries> Buckets(history::HistoryRange range, std::int64_t ms) const override {
    ranges.push_back(range);
    bucketMs.push_back(ms);
    return Answer();
  }

 private:
  // Gives a copy of `series`, which stays in place for the next query.
  core::Expected<history::HistorySeries> Answer() const {
    if (!error.empty()) return core::Outcome::Failure(core::HistoryUnavailable, error);
    return series;
  }
};

HttpRequest Get(const std::string& path, std::map<std::string, std::string> query = {},
                const std::string& method = "GET") {
  HttpRequest request;
  request.method = method;
  request.path = path;
  request.query = std::move(query);
  return request;
}

// Compares names exactly, case included, and gives the first match. A missing header reads as an
// empty text, so a check against a non-empty value fails when the header is absent.
std::string Header(const HttpAnswer& answer, const std::string& name) {
  for (const auto& header : answer.headers)
    if (header.first == name) return header.second;
  return "";
}

// `state` and `history` stand before the sites that refer to them: members are built in this order
// and destroyed in reverse. The clock always gives Now, which lets the tests compare ages and
// ranges exactly.
struct Site : ::testing::Test {
  FixedState state;
  RecordedHistory history;
  GatewaySite site{state, &history, [] { return Now; }};
  GatewaySite withoutHistory{state, nullptr, [] { return Now; }};
};

TEST_F(Site, AnswersGetAndHeadOfItsPathsAloneAndChangesNothing) {
  const char* paths[] = {"/", "/metrics", "/api/state", "/api/readings", "/readings.csv",
                         "/page.js", "/page.css", "/uPlot.iife.min.js", "/uPlot.min.css"};
  for (const char* path : paths) {
    for (const char* method : {"GET", "HEAD"}) EXPECT_EQ(site.Answer(Get(path, {}, method)).status, 200u) << path;
    for (const char* method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
      const HttpAnswer refused = site.Answer(Get(path, {}, method));
      // A known path with a wrong method is 405 and names the allowed ones; an unknown path,
      // further down, is 404.
      EXPECT_EQ(refused.status, 405u) << method << " " << path;
      EXPECT_EQ(Header(refused, "Allow"), "GET, HEAD") << path;
    }
  }
  // Two paths times two methods make the four, so the refused methods on those same paths asked
  // the history nothing.
  EXPECT_TRUE(history.ranges.size() == 4);  // GET and HEAD of the two history paths, nothing for the rest
  // Paths match whole: a trailing slash or a bare prefix such as /api is not found.
  for (const char* path : {"/index.html", "/metrics/", "/api", "/api/readings/", "/favicon.ico", "/../etc/passwd"})
    EXPECT_EQ(site.Answer(Get(path)).status, 404u) << path;
  // The built-in files as what they are.
  EXPECT_EQ(site.Answer(Get("/page.js")).type, "text/javascript; charset=utf-8");
  EXPECT_NE(site.Answer(Get("/uPlot.iife.min.js")).body.find("uPlot"), std::string::npos);
  EXPECT_EQ(site.Answer(Get("/metrics")).type, PrometheusContentType);
}

TEST_F(Site, OnThisMachineAloneThePageAnswersToThisMachinesNamesOnly) {
  const struct {
    const char* listen;
    bool loopback;
  } addresses[] = {{"127.0.0.1", true}, {"127.0.1.1", true}, {"::1", true},      {"localhost", true},
                   {"0.0.0.0", false},  {"::", false},       {"192.168.1.20", false}, {"gateway.lan", false}};
  for (const auto& a : addresses) EXPECT_EQ(GatewaySite::IsLoopback(a.listen), a.loopback) << a.listen;

  site.AnswerLoopbackNamesOnly();
  const struct {
    const char* host;
    unsigned status;
  } hosts[] = {{"127.0.0.1:8424", 200}, {"localhost:8424", 200}, {"LocalHost", 200}, {"[::1]:8424", 200},
               {"", 200},  // HTTP/1.0 names none
               {"attacker.example:8424", 403}, {"127.0.0.1.attacker.example", 403}, {"[::2]:8424", 403}};
  for (const auto& h : hosts) {
    for (const char* path : {"/", "/api/state", "/api/readings", "/readings.csv", "/page.js"}) {
      HttpRequest request = Get(path);
      request.host = h.host;
      EXPECT_EQ(site.Answer(request).status, h.status) << h.host << " " << path;
    }
  }
  // /metrics as it always was: a scraper is no browser.
  HttpRequest scrape = Get("/metrics");
  scrape.host = "prometheus.example";
  EXPECT_EQ(site.Answer(scrape).status, 200u);
  // Served everywhere, every name is the user's.
  HttpRequest named = Get("/");
  // The switch belongs to one site: `withoutHistory` never had it set, so it accepts a name that
  // `site` would refuse.
  named.host = "gateway.lan:8424";
  EXPECT_EQ(withoutHistory.Answer(named).status, 200u);
}

TEST_F(Site, ThePageEscapesTheNameInItsMarkupAndItsScriptData) {
  // Tries each place at once: an early end of the script element, an attribute with quotes, an
  // entity already written out, and U+2028, which older JavaScript takes as a line break. The
  // `&amp;` must become `&amp;amp;` in the title, or the page would show a different name.
  const std::string hostile = "</script><script>alert(1)</script><b onclick=\"x\">'&amp;\xE2\x80\xA8";
  state.snapshot.sensor = hostile;
  const HttpAnswer page = site.Answer(Get("/"));
  ASSERT_EQ(page.status, 200u);
  EXPECT_EQ(page.body.find("<script>alert"), std::string::npos) << page.body;
  EXPECT_EQ(page.body.find("<b onclick"), std::string::npos);
  EXPECT_NE(page.body.find("<title>&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;&lt;b onclick=&quot;x&quot;&gt;"
                           "&#39;&amp;amp;"),
            std::string::npos);
  // The data for the script reads back as the name itself.
  const std::string open = "<script type=\"application/json\" id=\"boot\">";
  const std::size_t from = page.body.find(open) + open.size();
  // The first closing tag after the opening one ends the element for a browser too. Were the
  // name's own `</script>` left as it is, the text cut out here would stop inside the name and not
  // parse.
  const std::size_t to = page.body.find("</script>", from);
  ASSERT_NE(to, std::string::npos);
  const std::string boot = page.body.substr(from, to - from);
  EXPECT_EQ(boot.find('<'), std::string::npos);
  EXPECT_EQ(boot.find("\xE2\x80\xA8"), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(boot).at("name"), hostile);
  EXPECT_EQ(nlohmann::json::parse(boot).at("history"), true);
  // With scripts allowed from the page's own origin, markup that did slip through could not run an
  // inline script.
  EXPECT_NE(Header(page, "Content-Security-Policy").find("script-src 'self'"), std::string::npos);
  EXPECT_NE(Header(page, "Content-Security-Policy").find("connect-src 'self'"), std::string::npos);
}

TEST(PageText, JsonOfBytesThatAreNoUtf8IsMadeNotThrown) {
  EXPECT_EQ(formats::JsonText(nlohmann::json("COM\xFF")), "\"COM\xEF\xBF\xBD\"");
  EXPECT_EQ(ScriptJson(nlohmann::json("a<b>&c")), "\"a\\u003cb\\u003e\\u0026c\"");
}

// Silence takes three things: an open port, a limit above zero and a last reading older than that
// limit. With a limit of 30000 ms, an age of 5000 is not silent and 31000 is. Without a reading
// there is no age to judge.
TEST_F(Site, TheStateSaysThePortTheLastReadingItsAgeAndSilence) {
  const struct {
    bool open;
    std::string waitingFor;
    std::optional<std::int64_t> lastMs;
    std::int64_t silenceAfterMs;
    bool silent;
  } cases[] = {
      {true, "", Now - 5000, 30000, false},
      {true, "", Now - 31000, 30000, true},
      {true, "", Now - 31000, 0, false},         // no --expect-period: never said silent
      {false, "went away", Now - 31000, 30000, false},  // away is not silent
      {true, "", std::nullopt, 30000, false},
  };
  for (const auto& c : cases) {
    // Starts from an empty snapshot, so the reading of an earlier case can't leak into the one
    // that has none.
    state.snapshot = MetricsSnapshot{};
    state.snapshot.sensor = "lab \"north\"";
    state.snapshot.port = "/dev/ttyUSB0";
    state.snapshot.portOpen = c.open;
    state.snapshot.waitingFor = c.waitingFor;
    state.snapshot.silenceAfterMs = c.silenceAfterMs;
    if (c.lastMs) {
      state.snapshot.lastReadingMs = c.lastMs;
      // The two texts differ on purpose: `temperature` is the trimmed 21.5 and `decimal` the
      // sensor's 21.50, so the check below shows which one the state gives.
      state.snapshot.temperature = "21.5";
      state.snapshot.decimal = "21.50";
      state.snapshot.lastRaw = "+21.50 C";
      state.snapshot.readings = 4;
    }
    const HttpAnswer answer = site.Answer(Get("/api/state"));
    ASSERT_EQ(answer.type, "application/json; charset=utf-8");
    const auto json = nlohmann::json::parse(answer.body);
    EXPECT_EQ(json["name"], "lab \"north\"");
    EXPECT_EQ(json["portOpen"], c.open);
    // Null while the port is open, and the reason as text while it is away.
    EXPECT_EQ(json["waitingFor"], c.open ? nlohmann::json() : nlohmann::json(c.waitingFor));
    EXPECT_EQ(json["silent"], c.silent) << json.dump();
    EXPECT_EQ(json["nowMs"], Now);
    if (c.lastMs) {
      EXPECT_EQ(json["temperature"], "21.50");  // the decimal as written, as text
      EXPECT_EQ(json["raw"], "+21.50 C");
      EXPECT_EQ(json["ageMs"], Now - *c.lastMs);
      EXPECT_EQ(json["readings"], 4);
    } else {
      EXPECT_TRUE(json["temperature"].is_null());
      EXPECT_TRUE(json["ageMs"].is_null());
    }
  }
}

TEST_F(Site, ReadingsTakeTheTimesOfTheHistoryCommandAndSayWhatIsWrong) {
  // The fields in order are time, value, raw, min, mean, max and count. The second point has raw
  // text and no number.
  history.series.points = {{Now - 2000, "21.18", "", "", "", "", 1}, {Now - 1000, "", "+2?.1 C", "", "", "", 1}};
  history.series.gaps = {{Now - 10 * Hour, Now - 9 * Hour, "port-away"}};
  const auto json = nlohmann::json::parse(site.Answer(Get("/api/readings")).body);
  // The default: the last 24 hours, at most 1000 points.
  ASSERT_EQ(history.ranges.size(), 1u);
  EXPECT_EQ(history.ranges[0].sinceMs, Now - 24 * Hour);
  EXPECT_EQ(history.ranges[0].untilMs, Now);
  EXPECT_EQ(history.points[0], 1000u);
  EXPECT_EQ(json["since"], Now - 24 * Hour);
  EXPECT_EQ(json["buckets"], false);
  // A reading without a number keeps its "value" key as null, while "raw" appears only when there
  // is text for it.
  EXPECT_EQ(json["points"], nlohmann::json::parse(R"([{"t":1798185598000,"value":"21.18"},
                                                      {"t":1798185599000,"value":null,"raw":"+2?.1 C"}])"));
  EXPECT_EQ(json["gaps"], nlohmann::json::parse(R"([{"from":1798149600000,"until":1798153200000,"why":"port-away"}])"));

  // Mixes the forms: a length back from now, and an instant in Unix milliseconds that is one hour
  // before Now.
  site.Answer(Get("/api/readings", {{"since", "7d"}, {"until", "1798182000000"}, {"points", "800"}}));
  EXPECT_EQ(history.ranges[1].sinceMs, Now - 7 * 24 * Hour);
  EXPECT_EQ(history.ranges[1].untilMs, Now - Hour);
  EXPECT_EQ(history.points[1], 800u);

  // Each message repeats the parameter as it was given. In the second case until=1h is an hour ago
  // and since=now is later, so the range runs backwards. 20001 is one past the limit, and 12x
  // shows that digits with something after them are refused whole.
  const struct {
    std::map<std::string, std::string> query;
    const char* says;
  } bad[] = {
      {{{"since", "yesterday"}}, "since=yesterday: "},
      {{{"until", "1h"}, {"since", "now"}}, "is not before until=1h"},
      {{{"points", "0"}}, "points=0: a whole number from 1 to 20000"},
      {{{"points", "12x"}}, "points=12x"},
      {{{"points", "20001"}}, "points=20001"},
      {{{"points", "-5"}}, "points=-5"},
  };
  for (const auto& c : bad) {
    const HttpAnswer answer = site.Answer(Get("/api/readings", c.query));
    EXPECT_EQ(answer.status, 400u) << c.says;
    EXPECT_NE(nlohmann::json::parse(answer.body)["error"].get<std::string>().find(c.says), std::string::npos)
        << answer.body;
  }
  // Still the two good requests from above: the parameters are checked before the history is
  // asked.
  EXPECT_EQ(history.ranges.size(), 2u);  // none of those reached the store

  // A history that fails is 503 with the store's own message, while a site built without one has
  // no such paths and gives 404.
  history.error = "gateway.db: database disk image is malformed";
  const HttpAnswer failed = site.Answer(Get("/api/readings"));
  EXPECT_EQ(failed.status, 503u);
  EXPECT_EQ(nlohmann::json::parse(failed.body)["error"], history.error);
  EXPECT_EQ(withoutHistory.Answer(Get("/api/readings")).status, 404u);
  EXPECT_EQ(withoutHistory.Answer(Get("/readings.csv")).status, 404u);
}

// A bucket's point has min, mean, max and count but neither "value" nor "raw". The decimals stay
// text, so 21.10 keeps the zero that a JSON number would lose.
TEST_F(Site, BucketsCarryTheirBandAsTheDecimalsTheStoreMade) {
  history.series.buckets = true;
  history.series.bucketMs = 120000;
  history.series.points = {{Now - 120000, "", "", "20.95", "21.03", "21.10", 24}};
  const auto json = nlohmann::json::parse(site.Answer(Get("/api/readings", {{"points", "10"}})).body);
  EXPECT_EQ(json["buckets"], true);
  EXPECT_EQ(json["bucketMs"], 120000);
  EXPECT_EQ(json["points"][0],
            nlohmann::json::parse(R"({"t":1798185480000,"min":"20.95","mean":"21.03","max":"21.10","count":24})"));
}

TEST_F(Site, CsvIsTheHistoryCommandsCsvAsADownloadNamedForTheSensor) {
  state.snapshot.sensor = "lab \"north\"/\r\nx";
  history.series.points = {{Now - 2000, "21.18", "", "", "", "", 1}};
  HttpAnswer answer = site.Answer(Get("/readings.csv", {{"since", "1h"}}));
  EXPECT_EQ(answer.status, 200u);
  EXPECT_EQ(answer.type, "text/csv; charset=utf-8");
  // Each character that is unfit becomes one underscore: the space and quote give two, then the
  // quote, slash, CR and LF give four. Left in, the quote would end the file name early and the
  // line break would end the header.
  EXPECT_EQ(Header(answer, "Content-Disposition"), "attachment; filename=\"lab__north____x-readings.csv\"");
  EXPECT_EQ(history.points.back(), GatewaySite::MostCsvRows);
  EXPECT_EQ(history.ranges.back().sinceMs, Now - Hour);
  ASSERT_GE(answer.body.size(), 2u);
  // Rows end in CRLF, the last one included, and the check for two line feeds in a row shows that
  // no empty line comes between them.
  EXPECT_EQ(answer.body.substr(answer.body.size() - 2), "\r\n");
  EXPECT_NE(answer.body.find("21.18"), std::string::npos) << answer.body;
  EXPECT_EQ(answer.body.find("\n\n"), std::string::npos);

  answer = site.Answer(Get("/readings.csv", {{"since", "7d"}, {"every", "10m"}}));
  EXPECT_EQ(answer.status, 200u);
  // `every` sends the request to Buckets, 10m being 600000 ms. A single entry shows that the
  // earlier download, without `every`, went through AtMost.
  ASSERT_EQ(history.bucketMs.size(), 1u);
  EXPECT_EQ(history.bucketMs[0], 600000);
  answer = site.Answer(Get("/readings.csv", {{"every", "often"}}));
  EXPECT_EQ(answer.status, 400u);
  EXPECT_NE(answer.body.find("every=often"), std::string::npos);
}

}  // namespace
}  // namespace cfg::http
