#include <gtest/gtest.h>

#include "sensorctl/mqtt/PublishQueue.h"

namespace cfg::mqtt {
namespace {

// Hands over what the window allows, numbering the messages from `mid`.
std::vector<std::string> HandOverAll(PublishQueue& queue, int& mid) {
  std::vector<std::string> sent;
  while (queue.CanHandOver()) {
    sent.push_back(queue.Front());
    queue.HandedOver(mid++);
  }
  return sent;
}

TEST(PublishQueue, BeyondTheBoundTheOldestWaitingAreDroppedAndCounted) {
  PublishQueue queue(3, 2);
  EXPECT_EQ(queue.Push("r1"), 0u);
  EXPECT_EQ(queue.Push("r2"), 0u);
  EXPECT_EQ(queue.Push("r3"), 0u);
  EXPECT_EQ(queue.Push("r4"), 1u);
  EXPECT_EQ(queue.Push("r5"), 1u);
  EXPECT_EQ(queue.Held(), 3u);
  int mid = 1;
  EXPECT_EQ(HandOverAll(queue, mid), (std::vector<std::string>{"r3", "r4"}));
  EXPECT_EQ(queue.Waiting(), 1u);
  EXPECT_EQ(queue.Front(), "r5");
}

TEST(PublishQueue, ReadingsHandedOverStayCountedUntilAcknowledgedAndAreNeverDropped) {
  PublishQueue queue(3, 2);
  queue.Push("r1");
  queue.Push("r2");
  int mid = 10;
  ASSERT_EQ(HandOverAll(queue, mid).size(), 2u);  // mids 10 and 11, unacknowledged
  queue.Push("r3");
  EXPECT_EQ(queue.Push("r4"), 1u);  // r3 goes, not the older r1 and r2 the library holds
  EXPECT_EQ(queue.Front(), "r4");
  EXPECT_EQ(queue.InFlight(), 2u);
  EXPECT_FALSE(queue.CanHandOver());

  EXPECT_FALSE(queue.Acknowledged(99));  // availability, discovery: not ours
  EXPECT_TRUE(queue.Acknowledged(11));
  EXPECT_FALSE(queue.Acknowledged(11));
  EXPECT_TRUE(queue.CanHandOver());
  EXPECT_EQ(HandOverAll(queue, mid), std::vector<std::string>{"r4"});
  EXPECT_TRUE(queue.Acknowledged(10));
  EXPECT_TRUE(queue.Acknowledged(12));
  EXPECT_EQ(queue.Held(), 0u);
}

TEST(PublishQueue, TheWindowIsNeverWiderThanTheBound) {
  // With a bound of 1 and one reading in flight, a new one has to go itself:
  // the one in flight is the library's.
  PublishQueue queue(1, 32);
  queue.Push("r1");
  int mid = 1;
  EXPECT_EQ(HandOverAll(queue, mid), std::vector<std::string>{"r1"});
  EXPECT_EQ(queue.Push("r2"), 1u);
  EXPECT_EQ(queue.Held(), 1u);
  EXPECT_FALSE(queue.CanHandOver());
}

}  // namespace
}  // namespace cfg::mqtt
