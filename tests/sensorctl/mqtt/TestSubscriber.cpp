/*
 * Connects to a broker on the loopback address through libmosquitto and collects what arrives. The
 * callbacks run on the library's own thread and hand their results to the test through fields
 * guarded by mutex_, signalling changed_. The constructor returns only after the subscription is
 * acknowledged, so whatever a test publishes next is not missed.
 */
#include "TestSubscriber.h"

#include <mosquitto.h>

#include <stdexcept>

namespace cfg::mqtt::testing {

TestSubscriber::TestSubscriber(int port, const std::string& filter, const std::string& session) : filter_(filter) {
  session_ = !session.empty();
  mosquitto_lib_init();
  // Without a name the library makes up a client id and the session is clean; with one, clean is
  // false and the broker keeps the session.
  client_ = mosquitto_new(session.empty() ? nullptr : session.c_str(), session.empty(), this);
  if (!client_) throw std::runtime_error("mosquitto_new failed");
  mosquitto_connect_callback_set(client_, &TestSubscriber::OnConnect);
  mosquitto_subscribe_callback_set(client_, &TestSubscriber::OnSubscribe);
  mosquitto_message_callback_set(client_, &TestSubscriber::OnMessage);
  mosquitto_reconnect_delay_set(client_, 1, 1, false);
  if (mosquitto_connect(client_, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS ||
      mosquitto_loop_start(client_) != MOSQ_ERR_SUCCESS) {
    mosquitto_destroy(client_);
    throw std::runtime_error("the subscriber cannot connect");
  }
  std::unique_lock<std::mutex> lock(mutex_);
  if (!changed_.wait_for(lock, std::chrono::seconds(10), [this] { return subscribed_; })) {
    // mosquitto_loop_stop joins the network thread, whose callbacks take mutex_: joining while
    // holding it could deadlock.
    lock.unlock();
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, false);
    mosquitto_destroy(client_);
    throw std::runtime_error("the subscription was not acknowledged");
  }
}

TestSubscriber::~TestSubscriber() {
  // The disconnect has to come first: without force, mosquitto_loop_stop waits for the loop to end
  // by itself. After the join no callback can touch this object.
  mosquitto_disconnect(client_);
  mosquitto_loop_stop(client_, false);
  mosquitto_destroy(client_);
}

void TestSubscriber::OnConnect(mosquitto* client, void* self, int result) {
  auto* subscriber = static_cast<TestSubscriber*>(self);
  if (result != 0) return;
  {
    std::lock_guard<std::mutex> lock(subscriber->mutex_);
    // A clean session loses its subscription with the connection, so without a name every
    // reconnect subscribes again.
    if (subscriber->asked_ && subscriber->session_) return;
    subscriber->asked_ = true;
  }
  mosquitto_subscribe(client, nullptr, subscriber->filter_.c_str(), 1);
}

void TestSubscriber::OnSubscribe(mosquitto*, void* self, int, int, const int*) {
  auto* subscriber = static_cast<TestSubscriber*>(self);
  std::lock_guard<std::mutex> lock(subscriber->mutex_);
  subscriber->subscribed_ = true;
  subscriber->changed_.notify_all();
}

void TestSubscriber::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
  auto* subscriber = static_cast<TestSubscriber*>(self);
  // The library frees the message after the callback, so topic and payload are copied. The
  // explicit length keeps zero bytes in the payload.
  Message copy{message->topic,
               std::string(static_cast<const char*>(message->payload), static_cast<std::size_t>(message->payloadlen)),
               message->retain};
  std::lock_guard<std::mutex> lock(subscriber->mutex_);
  subscriber->messages_.push_back(std::move(copy));
  subscriber->changed_.notify_all();
}

std::vector<Message> TestSubscriber::Messages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return messages_;
}

std::vector<Message> TestSubscriber::On(const std::string& topic) const {
  std::vector<Message> found;
  for (const auto& message : Messages()) {
    if (message.topic == topic) found.push_back(message);
  }
  return found;
}

// The predicate runs with mutex_ held, so it must not call Messages or On, which would lock it
// again.
bool TestSubscriber::WaitUntil(const std::function<bool(const std::vector<Message>&)>& done,
                               std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return done(messages_); });
}

bool TestSubscriber::WaitForCount(const std::string& topic, std::size_t count, std::chrono::milliseconds timeout) const {
  return WaitUntil(
      [&](const std::vector<Message>& messages) {
        std::size_t n = 0;
        for (const auto& message : messages) n += message.topic == topic;
        // Messages that came before the call count too, and more than asked is also enough.
        return n >= count;
      },
      timeout);
}

}  // namespace cfg::mqtt::testing
