#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "SinkTestSupport.h"

namespace cfg::mqtt {
namespace {

using namespace testing;

const std::string kTopic = "sensorctl/lab/temperature";

// The numbers of the readings that arrived live or from the session, in order.
std::vector<int> Arrived(const TestSubscriber& subscriber) {
  std::vector<int> numbers;
  for (const auto& message : subscriber.On(kTopic)) {
    if (message.retained) continue;  // a copy the broker kept, not a delivery
    numbers.push_back(std::stoi(nlohmann::json::parse(message.payload).at("raw").get<std::string>().substr(1)));
  }
  return numbers;
}

// Each number once, in the order it first arrived; `repeats` gets the rest.
std::vector<int> FirstArrivals(const std::vector<int>& arrived, std::vector<int>& repeats) {
  std::set<int> seen;
  std::vector<int> first;
  for (int n : arrived) {
    if (seen.insert(n).second) {
      first.push_back(n);
    } else {
      repeats.push_back(n);
    }
  }
  return first;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> numbers;
  for (int n = from; n < to; ++n) numbers.push_back(n);
  return numbers;
}

// A broker, a subscriber whose session outlives the broker's restart, and a
// sink with a small bound that retries every second.
class Outage : public ::testing::Test {
 protected:
  void SetUp() override {
    subscriber_ = std::make_unique<TestSubscriber>(broker_.Port(), kTopic, "outage-subscriber");
    options_ = OptionsFor(broker_, "lab", reports_);
  }

  void OpenSink(std::size_t bound) {
    options_.queueBound = bound;
    sink_ = OpenForTest(options_);
    ASSERT_TRUE(sink_);
  }

  void StopBroker() {
    broker_.Stop();
    ASSERT_TRUE(Eventually([&] { return !sink_->Connected(); }));
  }

  TestBroker broker_;
  std::unique_ptr<TestSubscriber> subscriber_;
  Reports reports_;
  MqttOptions options_;
  std::unique_ptr<MosquittoSink> sink_;
};

TEST_F(Outage, ReadingsTakenWhileTheBrokerIsAwayArriveAfterItReturnsUpToTheBound) {
  OpenSink(50);
  for (int n = 0; n < 5; ++n) sink_->Deliver(NumberedReading(n));
  ASSERT_TRUE(sink_->WaitUntilDelivered(std::chrono::seconds(10)));
  ASSERT_TRUE(subscriber_->WaitForCount(kTopic, 5));

  StopBroker();
  for (int n = 5; n < 55; ++n) sink_->Deliver(NumberedReading(n));  // Deliver does not wait for the broker
  EXPECT_EQ(sink_->Held(), 50u);
  broker_.Start();
  ASSERT_TRUE(sink_->WaitUntilDelivered(std::chrono::seconds(15))) << reports_.All();
  sink_->Deliver(NumberedReading(55));  // and on as before

  ASSERT_TRUE(Eventually([&] { return Arrived(*subscriber_).size() >= 56; }, std::chrono::seconds(15)))
      << "arrived " << Arrived(*subscriber_).size() << "\n" << reports_.All();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Every one, in order. The queued ones come once: they were handed to the
  // client library only after reconnecting, so no lost acknowledgement can
  // repeat them. Those from before the stop the broker may give the
  // subscriber again from its session (QoS 1 on the subscriber's side).
  std::vector<int> repeats;
  EXPECT_EQ(FirstArrivals(Arrived(*subscriber_), repeats), Range(0, 56));
  for (int n : repeats) EXPECT_LT(n, 5) << "repeated after the restart: " << n;
  EXPECT_TRUE(reports_.Has("lost the connection to " + broker_.Url())) << reports_.All();
  EXPECT_TRUE(reports_.Has("reconnected to " + broker_.Url() + "; 0 readings were dropped meanwhile, 50 held readings follow"))
      << reports_.All();
  EXPECT_FALSE(reports_.Has("dropped the")) << reports_.All();
}

TEST_F(Outage, BeyondTheBoundTheOldestAreDroppedAndTheCountIsSaid) {
  OpenSink(20);
  StopBroker();
  for (int n = 0; n < 35; ++n) sink_->Deliver(NumberedReading(n));
  EXPECT_EQ(sink_->Held(), 20u);
  EXPECT_EQ(sink_->Status().dropped, 15u);
  EXPECT_FALSE(sink_->Status().connected);
  // Said when it happens, not only when the broker is back.
  EXPECT_TRUE(reports_.Has("20 readings held for " + broker_.Url() + " (the bound): dropped the 1 oldest reading"))
      << reports_.All();
  broker_.Start();
  ASSERT_TRUE(Eventually([&] { return Arrived(*subscriber_).size() >= 20; }, std::chrono::seconds(15)))
      << reports_.All();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::vector<int> repeats;
  EXPECT_EQ(FirstArrivals(Arrived(*subscriber_), repeats), Range(15, 35));
  EXPECT_TRUE(repeats.empty());
  EXPECT_TRUE(reports_.Has("15 readings were dropped meanwhile, 20 held readings follow")) << reports_.All();
  // So far, not since the last connection.
  EXPECT_EQ(sink_->Status().dropped, 15u);
  EXPECT_TRUE(sink_->Status().connected);
}

TEST_F(Outage, APortThatIsAwayStaysOfflineAcrossAReconnection) {
  const std::string topic = "sensorctl/lab/availability";
  TestSubscriber availability(broker_.Port(), topic, "availability-subscriber");
  auto said = [&] {
    std::vector<std::string> payloads;
    for (const auto& m : availability.On(topic)) payloads.push_back(m.payload);
    return payloads;
  };
  OpenSink(10);
  ASSERT_TRUE(availability.WaitForCount(topic, 1));
  sink_->SetPortAvailable(false);
  sink_->SetPortAvailable(false);  // no change, nothing said
  ASSERT_TRUE(availability.WaitForCount(topic, 2));
  StopBroker();
  broker_.Start();
  // Connected: the sink has said the port's state again by now, and it is
  // still "offline" (the broker may add the last will's).
  ASSERT_TRUE(Eventually([&] { return sink_->Connected(); }, std::chrono::seconds(15))) << reports_.All();
  // The subscriber reconnects on a schedule of its own: once it has the
  // "offline" said after the reconnection (retained, so it has it whenever
  // it comes back), the port may return; before, "online" would replace
  // the retained "offline" unseen.
  ASSERT_TRUE(availability.WaitForCount(topic, 3, std::chrono::seconds(15)));
  sink_->SetPortAvailable(true);
  ASSERT_TRUE(availability.WaitUntil([](const std::vector<Message>& m) {
    return m.size() >= 4 && m.back().payload == "online";
  }, std::chrono::seconds(15)));
  const auto payloads = said();
  EXPECT_EQ(payloads.front(), "online");
  EXPECT_EQ(std::count(payloads.begin(), payloads.end(), "online"), 2) << ::testing::PrintToString(payloads);
  EXPECT_GE(std::count(payloads.begin() + 1, payloads.end() - 1, "offline"), 2);
}

TEST_F(Outage, StatusSaysTheConnectionAndTheDropsAndAvailabilityFollowsThePortToo) {
  const std::string availability = "sensorctl/lab/availability";
  TestSubscriber said(broker_.Port(), availability, "availability-subscriber");
  const auto last = [&] {
    const auto messages = said.On(availability);
    return messages.empty() ? std::string() : messages.back().payload;
  };
  OpenSink(5);
  EXPECT_TRUE(sink_->Status().connected);
  EXPECT_EQ(sink_->Status().dropped, 0u);
  ASSERT_TRUE(Eventually([&] { return last() == "online"; })) << last();

  sink_->SetPortAvailable(false);  // the port went away: so does the sensor
  ASSERT_TRUE(Eventually([&] { return last() == "offline"; })) << last();
  StopBroker();
  EXPECT_FALSE(sink_->Status().connected);
  for (int n = 0; n < 8; ++n) sink_->Deliver(NumberedReading(n));
  EXPECT_EQ(sink_->Status().dropped, 3u);

  // Back at the broker, still without the port: it says offline, not online.
  const std::size_t before = said.On(availability).size();
  broker_.Start();
  ASSERT_TRUE(Eventually([&] { return sink_->Status().connected; })) << reports_.All();
  ASSERT_TRUE(sink_->WaitUntilDelivered(std::chrono::seconds(10)));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (std::size_t i = before; i < said.On(availability).size(); ++i)
    EXPECT_EQ(said.On(availability)[i].payload, "offline");
  sink_->SetPortAvailable(true);
  ASSERT_TRUE(Eventually([&] { return last() == "online"; })) << last();
  EXPECT_EQ(sink_->Status().dropped, 3u);  // so far, not since the last outage
}

TEST_F(Outage, TheDelayBetweenAttemptsGrowsUpToItsLimitAndComesBackAfterAConnection) {
  options_.reconnectDelayMaxSeconds = 2;
  OpenSink(10);
  for (int outage = 0; outage < 2; ++outage) {
    SCOPED_TRACE(outage);
    const std::size_t before = reports_.All().size();
    StopBroker();
    const auto since = [&] { return reports_.All().substr(before); };
    ASSERT_TRUE(Eventually([&] { return since().find("next in 1 s") != std::string::npos; })) << since();
    ASSERT_TRUE(Eventually([&] { return since().find("next attempt in 2 s") != std::string::npos; })) << since();
    // ...and no longer than the limit.
    ASSERT_TRUE(Eventually([&] {
      const auto text = since();
      return text.find("next attempt in 2 s") != text.rfind("next attempt in 2 s");
    })) << since();
    EXPECT_EQ(since().find("in 4 s"), std::string::npos) << since();
    broker_.Start();
    ASSERT_TRUE(Eventually([&] { return sink_->Connected(); })) << since();
  }
}

TEST_F(Outage, AStreamThroughAStopAndRestartLosesNothingAndRepeatsOnlyWhatWasInFlight) {
  OpenSink(10000);
  std::atomic<int> delivered{0};
  std::atomic<bool> stop{false};
  std::thread stream([&] {
    while (!stop) {
      sink_->Deliver(NumberedReading(delivered));
      ++delivered;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  broker_.Stop();  // in the middle of the stream, with readings in flight
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  broker_.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  stop = true;
  stream.join();
  const int total = delivered;
  const auto distinct = [&] {
    const auto arrived = Arrived(*subscriber_);
    return std::set<int>(arrived.begin(), arrived.end()).size();
  };
  ASSERT_TRUE(Eventually([&] { return distinct() == static_cast<std::size_t>(total); }, std::chrono::seconds(20)))
      << distinct() << " of " << total << " arrived\n" << reports_.All();
  std::vector<int> repeated;
  EXPECT_EQ(FirstArrivals(Arrived(*subscriber_), repeated), Range(0, total));
  const int repeats = static_cast<int>(repeated.size());
  // QoS 1 repeats only what was sent and not yet acknowledged when the
  // connection went: at most the sink's window towards the broker, and the
  // broker's 20 towards the subscriber.
  EXPECT_LE(repeats, static_cast<int>(MosquittoSink::InFlightWindow) + 20);
  RecordProperty("readings", total);
  RecordProperty("repeats", repeats);
  std::printf("%d readings, %d delivered twice\n", total, repeats);
}

}  // namespace
}  // namespace cfg::mqtt

namespace cfg::mqtt {
namespace {

// Over TLS the library took a refused connect for a handshake under way
// and retried it until the keep-alive ran out: 30 s with no reconnection.
TEST(TlsOutage, ABrokerBackAfter4sIsReconnectedOnTheSameScheduleAsPlain) {
  TestBroker broker(nullptr, true);
  Reports reports;
  auto options = OptionsFor(broker, "lab", reports);
  options.url = broker.TlsUrl();
  options.cafile = broker.CaFile();
  options.reconnectDelayMaxSeconds = 30;
  auto sink = OpenForTest(options);
  ASSERT_TRUE(sink);
  TestSubscriber subscriber(broker.Port(), "sensorctl/lab/temperature", "tls-outage-subscriber");
  broker.Stop();
  const auto stopped = std::chrono::steady_clock::now();
  ASSERT_TRUE(Eventually([&] { return !sink->Connected(); }));
  sink->Deliver(NumberedReading(1));
  std::this_thread::sleep_for(std::chrono::seconds(4));
  broker.Start();
  // Attempts 1, 2 and 4 s apart: the third finds the broker back.
  ASSERT_TRUE(Eventually([&] { return sink->Connected(); }, std::chrono::seconds(12))) << reports.All();
  const auto outage = std::chrono::steady_clock::now() - stopped;
  EXPECT_LT(outage, std::chrono::milliseconds(9000)) << reports.All();
  EXPECT_TRUE(reports.Has("next in 1 s")) << reports.All();
  EXPECT_TRUE(reports.Has("next attempt in 2 s")) << reports.All();
  EXPECT_TRUE(reports.Has("next attempt in 4 s")) << reports.All();
  EXPECT_TRUE(sink->WaitUntilDelivered(std::chrono::seconds(10)));
  EXPECT_TRUE(subscriber.WaitForCount("sensorctl/lab/temperature", 1)) << reports.All();
}

}  // namespace
}  // namespace cfg::mqtt
