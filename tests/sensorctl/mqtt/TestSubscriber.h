#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace cfg::mqtt::testing {

struct Message {
  std::string topic;
  std::string payload;
  bool retained = false;  // true only for what the broker kept from before the subscription
};

// Subscribes with QoS 1 and keeps every message. With a session name it
// keeps a session at the broker, so that messages published while it is
// disconnected (the broker restarting) reach it afterwards.
class TestSubscriber {
 public:
  TestSubscriber(int port, const std::string& filter, const std::string& session = "");
  ~TestSubscriber();
  TestSubscriber(const TestSubscriber&) = delete;
  TestSubscriber& operator=(const TestSubscriber&) = delete;

  std::vector<Message> Messages() const;
  std::vector<Message> On(const std::string& topic) const;
  // Until `done` holds for the messages so far; false on the time-out.
  bool WaitUntil(const std::function<bool(const std::vector<Message>&)>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  bool WaitForCount(const std::string& topic, std::size_t count,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  static void OnConnect(mosquitto*, void* self, int result);
  bool session_;
  static void OnSubscribe(mosquitto*, void* self, int mid, int count, const int* granted);
  static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);

  std::string filter_;
  mosquitto* client_ = nullptr;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool subscribed_ = false;
  bool asked_ = false;  // a session keeps its subscription: asking again would resend the retained message
  std::vector<Message> messages_;
};

}  // namespace cfg::mqtt::testing
