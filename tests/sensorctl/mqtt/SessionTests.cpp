// The MQTT session's states and transitions, against a fake library: each
// case is a list of events, and what the session must have sent and said.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sensorctl/mqtt/MqttSession.h"

namespace cfg::mqtt {
namespace {

using Kind = SessionReport::Kind;

// Records every call as one line: "P topic payload r" (r: retained, -: not)
// and "S topic qos"; message ids count up from 1. `refuse` makes the next
// publications fail that way.
class FakeLink : public BrokerLink {
 public:
  // The call is logged before the outcome is decided, so a refused publication also shows in
  // `calls`: with Outcome::Failed the reading r1 still appears as "P t r1 r", although the session
  // then drops it and holds 0.
  Sent Publish(const std::string& topic, const std::string& payload, bool retain, int expiry) override {
    std::string line = "P " + topic + " " + (payload.empty() ? "<empty>" : payload) + (retain ? " r" : " -");
    // The expiry is added only when it is positive, so cases without one keep the short form: 30
    // gives "P t r1 r e30", 0 gives "P t r1 r".
    if (expiry > 0) line += " e" + std::to_string(expiry);
    calls.push_back(line);
    // A refused publication uses up a message id as well, so ids in a case follow the number of
    // calls, not of successes. The code 9 goes with Failed alone, and comes back in the report as
    // "publish failed (9)".
    Sent sent{refuse, nextMid++, refuse == Outcome::Failed ? 9 : 0};
    return sent;
  }
  // Draws from the same counter as Publish. With discovery, the two subscriptions take 1 and 2,
  // the config 3 and "online" 4, and a second connection then subscribes with 5 and 6.
  int Subscribe(const std::string& topic, int qos) override {
    calls.push_back("S " + topic + " " + std::to_string(qos));
    return nextMid++;
  }
  std::vector<std::string> calls;
  // Stays in force until it is set again. A case that wants the next connection to work must put
  // Sent back before its Connack.
  Outcome refuse = Outcome::Sent;
  int nextMid = 1;
};

// One machine under test, and the events a case may apply to it.
struct Machine {
  // `link` must stay declared above `session`: members are built in the order of declaration, and
  // the session is given the link in its constructor and calls it from then on.
  explicit Machine(SessionSettings settings) : session(std::move(settings), link) {}
  FakeLink link;
  MqttSession session;
  SessionReports reports;
  // Moves only through Later, so what depends on elapsed time, such as how often drops are
  // reported, comes out the same however slowly the test runs.
  MqttSession::Clock::time_point now = MqttSession::Clock::time_point{} + std::chrono::hours(1);
};
using Event = std::function<void(Machine&)>;

// Like the other event makers, returns a closure that captures its arguments by value: the case
// table is built before any Machine exists, and the event runs later against the one it is handed.
// Code 0 accepts the connection; 5 is used as a refusal.
Event Connack(int code = 0) {
  return [code](Machine& r) { r.session.ConnackArrived(code, r.reports); };
}
Event Deliver(const std::string& payload) {
  return [payload](Machine& r) { r.session.Deliver(payload, r.now, r.reports); };
}
// `mid` is the number FakeLink gave out, so it has to be counted from the calls before it. In a
// plain case "online" is 1 and the first reading 2; an Ack(1) there frees no place in the window.
Event Ack(int mid) {
  return [mid](Machine& r) { r.session.Acknowledged(mid, r.reports); };
}
// The calls a broken connection brings, in order. NextAttempt, which makes the "lost" report, runs
// only if LoopFailed says to go on; before the first connection it returns false, so Lost(14) as
// the first event leaves StartFailed and no report.
Event Lost(int code = 7) {
  return [code](Machine& r) {
    r.session.Disconnected();
    if (r.session.LoopFailed({code, 0, -1})) r.session.NextAttempt({code, 0, -1}, r.reports);
  };
}
// A further attempt that failed while already disconnected, hence without Disconnected or
// LoopFailed. With delays from 1 to 4, Lost and three Retry events report 1, 2, 4 and 4: doubled
// each time, then held at the maximum.
Event Retry(int code = 14) {
  return [code](Machine& r) { r.session.NextAttempt({code, 111, -1}, r.reports); };
}
Event Port(bool available) {
  return [available](Machine& r) { r.session.SetPortAvailable(available); };
}
// `retained` tells what the broker had kept from a message sent just now. On the old config's
// topic only a retained, non-empty message that comes before the SUBACK starts a migration.
Event Arrives(const std::string& topic, const std::string& payload, bool retained = false) {
  return [topic, payload, retained](Machine& r) { r.session.MessageArrived(topic, payload, retained); };
}
// Only the id of the current connection's second subscription lets the session go on. After
// Connack, Lost, Connack the ids are 3 and 4, so Suback(2) is ignored and Suback(4) sends the
// config and the availability.
Event Suback(int mid) {
  return [mid](Machine& r) { r.session.Subscribed(mid, r.reports); };
}
Event Refuse(BrokerLink::Outcome outcome) {
  return [outcome](Machine& r) { r.link.refuse = outcome; };
}
// Moves the clock the next Deliver will pass in; no event happens by itself. In the case with
// bound 2, r3 pushes out r1 and says so, r4 pushes out r2 in silence, and after Later(5) r5
// reports both r2 and r3: "dropped 2 of 3".
Event Later(int seconds) {
  return [seconds](Machine& r) { r.now += std::chrono::seconds(seconds); };
}
// The order matters: what is held is counted and "offline" sent while the session still runs, and
// BeginClosing comes last because after it readings, port changes and Home Assistant's status send
// nothing. While disconnected, SayOffline leaves no call.
Event Close() {
  return [](Machine& r) {
    r.session.ReportUndelivered(r.reports);
    r.session.SayOffline();
    r.session.BeginClosing();
  };
}
// Empties the two logs and nothing else: session state, clock and message ids go on, so an Ack
// after Forget still uses the number counted from the start of the case.
Event Forget() {  // only what comes after counts
  return [](Machine& r) {
    r.link.calls.clear();
    r.reports.clear();
  };
}

// The small numbers keep cases short: a window of 3 is full after three unacknowledged readings,
// and delays from 1 to 4 reach their limit on the third failure.
SessionSettings Plain(std::size_t bound = 100, std::size_t window = 3) {
  SessionSettings s;
  s.readingsTopic = "t";
  s.availabilityTopic = "a";
  s.queueBound = bound;
  s.window = window;
  s.reconnectDelayMinSeconds = 1;
  s.reconnectDelayMaxSeconds = 4;
  return s;
}

// The old config's topic and Home Assistant's status topic are the two subscribed to, in this
// order. Until the second is confirmed neither config, availability nor readings go out; readings
// that come meanwhile are held and follow the availability.
SessionSettings WithDiscovery() {
  SessionSettings s = Plain();
  s.discovery = true;
  s.discoveryTopic = "d";
  s.discoveryConfig = "{cfg}";
  s.entityDiscoveryTopic = "old";
  s.haStatusTopic = "ha/status";
  return s;
}

// Readings go out unretained ("-"). The first connection also publishes an empty retained payload
// on the readings topic, which in MQTT deletes what the broker kept there; later connections do
// not repeat it, or they would send it once per outage.
SessionSettings Expiring() {
  SessionSettings s = Plain();
  s.retainReadings = false;
  return s;
}

// MQTT 5: retained all the same, with the expiry.
SessionSettings ExpiringOnTheBroker() {
  SessionSettings s = Plain();
  s.readingExpirySeconds = 30;
  return s;
}

// Makes the first connection say "offline" where it would otherwise say "online"; the Port(true)
// that follows is then a change and is published.
SessionSettings PortAwayAtStart() {
  SessionSettings s = Plain();
  s.portAvailableAtStart = false;
  return s;
}

// A report as a short text: its kind and the numbers that matter.
std::string Said(const SessionReport& r) {
  // There is no default label, so a compiler that checks enum switches can point out a new Kind
  // without a text here. The "?" after the switch would show up as a mismatch in the case.
  switch (r.kind) {
    // `count` is what was dropped since the last such report and `total` the sum so far, so two
    // reports of 1 and then 2 read "1 of 1" and "2 of 3".
    case Kind::Dropped: return "dropped " + std::to_string(r.count) + " of " + std::to_string(r.total) +
                               ", " + std::to_string(r.held) + " held";
    case Kind::Reconnected: return "reconnected, " + std::to_string(r.count) + " dropped, " +
                                   std::to_string(r.held) + " follow";
    // Only the code of `why` is printed. The broker's refusal it also carries is not in this text,
    // so the table cannot check it; SessionStart has a test of its own for that.
    case Kind::Lost: return "lost (" + std::to_string(r.why.code) + "), " + std::to_string(r.held) + " of " +
                            std::to_string(r.bound) + ", next in " + std::to_string(r.delay);
    case Kind::CannotReconnect: return "cannot reconnect (" + std::to_string(r.why.code) + "), next in " +
                                       std::to_string(r.delay);
    case Kind::NotDelivered: return "not delivered " + std::to_string(r.held);
    case Kind::PublishFailed: return "publish failed (" + std::to_string(r.why.code) + ")";
  }
  return "?";
}

// One row of the table. `sent` and `said` are compared whole and in order, so an extra call or
// report fails the case just as a missing one does; what an event before Forget caused must not be
// listed.
struct SessionCase {
  const char* name;
  SessionSettings settings;
  std::vector<Event> events;
  std::vector<std::string> sent;
  std::vector<std::string> said;
  MqttSession::Phase phase = MqttSession::Phase::Running;
  // Counts readings not yet acknowledged, whether waiting or already handed to the library. In the
  // first case r1 and r2 have both been sent and the count is still 2.
  std::size_t held = 0;
};

class Session : public ::testing::TestWithParam<SessionCase> {};

// Applies the events one after another on this thread to a fresh Machine, then checks the two logs
// and the final state. No timer or network is involved, so a failure depends on the events alone.
TEST_P(Session, SendsAndSaysWhatTheEventsCallFor) {
  const SessionCase& c = GetParam();
  Machine run(c.settings);
  for (const auto& event : c.events) event(run);
  EXPECT_EQ(run.link.calls, c.sent);
  std::vector<std::string> said;
  for (const auto& report : run.reports) said.push_back(Said(report));
  EXPECT_EQ(said, c.said);
  EXPECT_EQ(run.session.CurrentPhase(), c.phase);
  EXPECT_EQ(run.session.Held(), c.held);
}

// Ids are worked out per row. With a window of 2, "online" is 1, r1 is 2, r2 is 3: Ack(2) frees a
// place and r3 goes out as 4, the second Ack(2) matches nothing, Ack(3) leaves r3 alone held. In
// the in-flight row r1 is not published again after the reconnection but still fills one of two
// places, so r2 goes out, r3 waits for Ack(2), r4 stays waiting, and 3 are held.
const SessionCase Cases[] = {
    {"ConnectedSaysOnlineThenSendsWhatComes", Plain(), {Connack(), Deliver("r1"), Deliver("r2")},
     {"P a online r", "P t r1 r", "P t r2 r"}, {}, MqttSession::Phase::Running, 2},
    {"NothingIsTakenBeforeTheFirstConnection", Plain(), {Deliver("r1"), Connack(), Deliver("r2")},
     {"P a online r", "P t r2 r"}, {}, MqttSession::Phase::Running, 1},
    {"TheWindowHoldsTheRestUntilAcknowledged", Plain(100, 2),
     {Connack(), Deliver("r1"), Deliver("r2"), Deliver("r3"), Ack(2), Ack(2), Ack(3)},
     {"P a online r", "P t r1 r", "P t r2 r", "P t r3 r"}, {}, MqttSession::Phase::Running, 1},
    {"AnAcknowledgementOfAnotherMessageHandsNothingOver", Plain(100, 1),
     {Connack(), Deliver("r1"), Deliver("r2"), Ack(1)},
     {"P a online r", "P t r1 r"}, {}, MqttSession::Phase::Running, 2},
    {"ARefusedLoginAtStartFailsTheStart", Plain(), {Connack(5), Deliver("r1")}, {}, {},
     MqttSession::Phase::StartFailed, 0},
    {"ALoopFailureAtStartFailsTheStartWithoutRetrying", Plain(), {Lost(14)}, {}, {},
     MqttSession::Phase::StartFailed, 0},
    {"AnOutageKeepsReadingsAndSaysTheRetriesWithDoublingDelays", Plain(),
     {Connack(), Forget(), Lost(), Deliver("r1"), Retry(), Retry(), Retry(), Deliver("r2")}, {},
     {"lost (7), 0 of 100, next in 1", "cannot reconnect (14), next in 2", "cannot reconnect (14), next in 4",
      "cannot reconnect (14), next in 4"},
     MqttSession::Phase::Running, 2},
    {"AReconnectionSaysItAndSendsTheHeldReadingsAfterThePresence", Plain(),
     {Connack(), Lost(), Deliver("r1"), Deliver("r2"), Forget(), Connack()},
     {"P a online r", "P t r1 r", "P t r2 r"}, {"reconnected, 0 dropped, 2 follow"},
     MqttSession::Phase::Running, 2},
    {"AfterAReconnectionTheDelayStartsAgain", Plain(),
     {Connack(), Lost(), Retry(), Connack(), Forget(), Lost(), Retry()}, {},
     {"lost (7), 0 of 100, next in 1", "cannot reconnect (14), next in 2"}, MqttSession::Phase::Running, 0},
    {"WhatWasInFlightGoesFirstAfterAReconnection", Plain(100, 2),
     {Connack(), Deliver("r1"), Lost(), Deliver("r2"), Forget(), Connack(), Deliver("r3"), Ack(2), Deliver("r4")},
     {"P a online r", "P t r2 r", "P t r3 r"}, {"reconnected, 0 dropped, 2 follow"},
     MqttSession::Phase::Running, 3},
    {"BeyondTheBoundTheOldestGoAndItIsSaidNoMoreOftenThanEvery5s", Plain(2, 1),
     {Deliver("r0"), Connack(), Forget(), Lost(), Forget(), Deliver("r1"), Deliver("r2"), Deliver("r3"),
      Deliver("r4"), Later(5), Deliver("r5"), Connack()},
     {"P a online r", "P t r4 r"},
     {"dropped 1 of 1, 2 held", "dropped 2 of 3, 2 held", "reconnected, 3 dropped, 2 follow"},
     MqttSession::Phase::Running, 2},
    {"AConnectionLostWhileHandingOverKeepsTheReadingForTheLibrary", Plain(),
     {Connack(), Refuse(BrokerLink::Outcome::NoConnection), Deliver("r1"), Deliver("r2"),
      Refuse(BrokerLink::Outcome::Sent), Forget(), Connack()},
     {"P a online r"}, {"reconnected, 0 dropped, 2 follow"}, MqttSession::Phase::Running, 2},
    {"AReadingTheLibraryRefusesIsDroppedAndSaid", Plain(),
     {Connack(), Refuse(BrokerLink::Outcome::Failed), Deliver("r1")}, {"P a online r", "P t r1 r"},
     {"publish failed (9)"}, MqttSession::Phase::Running, 0},
    {"ThePortsAvailabilityIsSaidOnChangeOnly", Plain(),
     {Connack(), Port(false), Port(false), Port(true)}, {"P a online r", "P a offline r", "P a online r"}, {},
     MqttSession::Phase::Running, 0},
    {"APortAwayWhileDisconnectedIsSaidAtTheNextConnection", Plain(),
     {Connack(), Lost(), Port(false), Forget(), Connack()}, {"P a offline r"},
     {"reconnected, 0 dropped, 0 follow"}, MqttSession::Phase::Running, 0},
    {"APortWaitedForAtStartStartsOffline", PortAwayAtStart(), {Connack(), Port(true)},
     {"P a offline r", "P a online r"}, {}, MqttSession::Phase::Running, 0},
    // The subscriptions' ids are 1 (the old config's topic) and 2: the second SUBACK says
    // whatever the broker kept on the first has come.
    {"DiscoveryWaitsForTheSubscriptionsThenSendsTheConfigBeforeTheAvailability", WithDiscovery(),
     {Connack(), Deliver("r1"), Port(false), Suback(1), Suback(2), Deliver("r2")},
     {"S old 0", "S ha/status 1", "P d {cfg} r", "P a offline r", "P t r1 r", "P t r2 r"}, {},
     MqttSession::Phase::Running, 2},
    {"AnOldConfigKeptByTheBrokerIsMigratedThenCleared", WithDiscovery(),
     {Connack(), Arrives("old", "{old}", true), Suback(2), Deliver("r1")},
     {"S old 0", "S ha/status 1", "P old {\"migrate_discovery\":true} r", "P d {cfg} r", "P a online r",
      "P old <empty> r", "P t r1 r"},
     {}, MqttSession::Phase::Running, 1},
    // What a run that died between the two left is migrated again; a cleared
    // topic, a live message or one after the SUBACK is nothing kept.
    {"OnlyAConfigKeptBeforeTheSubackIsMigrated", WithDiscovery(),
     {Connack(), Arrives("old", "", true), Arrives("old", "{old}", false), Suback(2), Arrives("old", "{old}", true),
      Forget(), Lost(), Connack(), Arrives("old", "{\"migrate_discovery\":true}", true), Suback(6)},
     {"S old 0", "S ha/status 1", "P old {\"migrate_discovery\":true} r", "P d {cfg} r", "P a online r",
      "P old <empty> r"},
     {"lost (7), 0 of 100, next in 1", "reconnected, 0 dropped, 0 follow"}, MqttSession::Phase::Running, 0},
    {"ASubackOfAConnectionBeforeIsNothing", WithDiscovery(),
     {Connack(), Lost(), Connack(), Suback(2), Forget(), Suback(4)}, {"P d {cfg} r", "P a online r"},
     {}, MqttSession::Phase::Running, 0},
    {"HomeAssistantOnlineBringsTheConfigAgainAndNothingElseDoes", WithDiscovery(),
     {Connack(), Arrives("ha/status", "online"), Suback(2), Forget(), Arrives("ha/status", "offline"),
      Arrives("other", "online"), Arrives("ha/status", "online")},
     {"P d {cfg} r", "P a online r"}, {}, MqttSession::Phase::Running, 0},
    // The stale reading is not cleared again on a reconnection.
    {"UnderMqtt5ExpiringReadingsAreRetainedWithTheirExpiry", ExpiringOnTheBroker(),
     {Connack(), Forget(), Deliver("r1"), Lost(), Connack()},
     {"P t r1 r e30", "P a online r"}, {"lost (7), 1 of 100, next in 1", "reconnected, 0 dropped, 1 follow"},
     MqttSession::Phase::Running, 1},
    // The reading a run before left, maybe without an expiry, is cleared first.
    {"UnderMqtt5TheStaleReadingIsClearedOnceBeforeTheFirst", ExpiringOnTheBroker(), {Connack(), Deliver("r1")},
     {"P t <empty> r", "P a online r", "P t r1 r e30"}, {}, MqttSession::Phase::Running, 1},
    {"WithoutDiscoveryHomeAssistantsStatusIsNothing", Plain(), {Connack(), Forget(), Arrives("ha/status", "online")},
     {}, {}, MqttSession::Phase::Running, 0},
    {"ExpiringReadingsAreNotRetainedAndTheOldOneIsClearedOnce", Expiring(),
     {Connack(), Deliver("r1"), Lost(), Connack()},
     {"P t <empty> r", "P a online r", "P t r1 -", "P a online r"}, {"lost (7), 1 of 100, next in 1", "reconnected, 0 dropped, 1 follow"}, MqttSession::Phase::Running, 1},
    {"ClosingSaysWhatIsHeldAndOfflineThenNothingMore", WithDiscovery(),
     {Connack(), Suback(2), Deliver("r1"), Forget(), Close(), Arrives("ha/status", "online"), Port(false), Deliver("r2")},
     {"P a offline r"}, {"not delivered 1"}, MqttSession::Phase::Closing, 1},
    {"ClosingWhileDisconnectedSaysNothingToTheBroker", Plain(),
     {Connack(), Lost(), Forget(), Close()}, {}, {}, MqttSession::Phase::Closing, 0},
};

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores; GoogleTest rejects spaces and duplicates.
INSTANTIATE_TEST_SUITE_P(Events, Session, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<SessionCase>& info) { return info.param.name; });

// Closing needs to know that "offline" itself has arrived. If an acknowledgement of an earlier
// message counted, a wait for it could end while "offline" was still on its way.
TEST(SessionClose, OfflineIsAcknowledgedByItsOwnMessageId) {
  Machine run(Plain());
  run.session.ConnackArrived(0, run.reports);  // "online" is 1
  ASSERT_TRUE(run.session.SayOffline());        // 2
  run.session.Acknowledged(1, run.reports);
  EXPECT_FALSE(run.session.OfflineAcknowledged());
  run.session.Acknowledged(2, run.reports);
  EXPECT_TRUE(run.session.OfflineAcknowledged());
}

// A start that timed out is final. The kind stays NoAnswer when a refusal follows, an acceptance
// does not connect the session, and LoopFailed returns false, so the caller is told not to retry.
TEST(SessionStart, NoAnswerInTimeFailsTheStartAndALateAnswerChangesNothing) {
  Machine run(Plain());
  run.session.StartTimedOut(10000);
  EXPECT_EQ(run.session.Failure().kind, StartFailure::Kind::NoAnswer);
  EXPECT_EQ(run.session.Failure().timeoutMs, 10000);
  run.session.ConnackArrived(5, run.reports);
  EXPECT_EQ(run.session.Failure().kind, StartFailure::Kind::NoAnswer);
  run.session.ConnackArrived(0, run.reports);  // accepted too late: nothing is published
  EXPECT_TRUE(run.link.calls.empty());
  EXPECT_FALSE(run.session.Connected());
  EXPECT_FALSE(run.session.LoopFailed({14, 0, -1}));  // the loop ends
  EXPECT_EQ(run.session.CurrentPhase(), MqttSession::Phase::StartFailed);
}

// A refusal on a reconnection must not look like a failed start, since the session has already run
// once. It is remembered until the next report instead.
TEST(SessionStart, ARefusalIsKeptForTheRetryReport) {
  Machine run(Plain());
  run.session.ConnackArrived(0, run.reports);
  run.session.Disconnected();
  ASSERT_TRUE(run.session.LoopFailed({7, 0, -1}));
  run.session.ConnackArrived(5, run.reports);  // refused on a reconnection: no start failure
  EXPECT_EQ(run.session.Failure().kind, StartFailure::Kind::None);
  // The reason passed in names only the loop's code 15; the 5 checked below comes from what
  // ConnackArrived stored.
  run.session.NextAttempt({15, 0, -1}, run.reports);
  ASSERT_EQ(run.reports.size(), 1u);
  EXPECT_EQ(run.reports[0].why.refusal, 5);
}

// An attempt that a peer takes and never answers is overdue at its limit;
// a CONNACK or a failure ends it.
TEST(SessionAttempt, IsOverdueOnlyWhileNoAnswerHasCome) {
  FakeLink link;
  MqttSession session(SessionSettings{}, link);
  SessionReports reports;
  const auto start = MqttSession::Clock::time_point{} + std::chrono::hours(1);
  const auto limit = std::chrono::milliseconds(10000);
  EXPECT_FALSE(session.AttemptOverdue(start + std::chrono::hours(1), limit));  // none asked for
  session.AttemptMade(start);
  EXPECT_FALSE(session.AttemptOverdue(start + std::chrono::milliseconds(9999), limit));
  // The limit itself counts as overdue: 9999 ms after the start is still in time, 10000 ms is not.
  EXPECT_TRUE(session.AttemptOverdue(start + limit, limit));
  session.ConnackArrived(0, reports);
  EXPECT_FALSE(session.AttemptOverdue(start + std::chrono::hours(1), limit));
  session.Disconnected();
  ASSERT_TRUE(session.LoopFailed({7, 0, -1}));
  session.AttemptMade(start);
  // This failure, without any CONNACK, ends the attempt made on the line before. If it did not,
  // the old start time would make the next check an hour later report it overdue.
  ASSERT_TRUE(session.LoopFailed({7, 0, -1}));
  EXPECT_FALSE(session.AttemptOverdue(start + std::chrono::hours(1), limit));
}

}  // namespace
}  // namespace cfg::mqtt
