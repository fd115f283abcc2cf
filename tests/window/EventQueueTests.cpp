// The window thread's event queue: order, coalescing of repeats, suppression.
#include <gtest/gtest.h>

#include "window/EventQueue.h"
#include "window/SuppressedEvents.h"

namespace cfg::test {
namespace {

// Builds a control event whose defaults let a test vary just the field it is about; two calls with
// equal arguments compare equal, which is what coalescing looks at.
WindowEvent Control(std::int32_t id, std::int32_t type = 0, std::uintptr_t window = 0x100) {
  return {EventKind::ControlEvent, id, window, type};
}

// Empties the queue: Take gives an empty optional once nothing waits, which ends the loop.
std::vector<WindowEvent> Drain(EventQueue& queue) {
  std::vector<WindowEvent> taken;
  while (auto e = queue.Take()) taken.push_back(*e);
  return taken;
}

TEST(EventQueueOrder, FirstInFirstOut) {
  EventQueue queue;
  EXPECT_FALSE(queue.Take().has_value());
  queue.Add(Control(10));
  // A close request gets no priority and stays between the two control events.
  queue.Add({EventKind::CloseEvent, 0, 0x100, 0});
  queue.Add(Control(13));
  const auto taken = Drain(queue);
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0], Control(10));
  EXPECT_EQ(taken[1].kind, EventKind::CloseEvent);
  EXPECT_EQ(taken[2], Control(13));
}

TEST(EventQueueCoalescing, RepeatOfTheNewestWaitingIsDropped) {
  EventQueue queue;
  queue.Add(Control(7, 768));
  queue.Add(Control(7, 768));
  EXPECT_EQ(queue.Size(), 1u);

  // Any field that differs makes it a new event.
  queue.Add(Control(7, 0));
  // From here each event differs from the one before it in a single field: identifier, then
  // window, then kind. With the type change above that makes 1 + 4 = 5.
  queue.Add(Control(6, 0));
  queue.Add(Control(6, 0, 0x200));
  queue.Add({EventKind::Menu, 6, 0x200, 0});
  EXPECT_EQ(queue.Size(), 5u);

  // Only the newest counts: A B A keeps all three.
  EventQueue abA;
  abA.Add(Control(1));
  abA.Add(Control(2));
  abA.Add(Control(1));
  EXPECT_EQ(abA.Size(), 3u);
}

// A repeat is compared with what still waits, not with what was last delivered; otherwise a second
// click on the same button would be lost.
TEST(EventQueueCoalescing, SameEventAfterATakeIsDeliveredAgain) {
  EventQueue queue;
  queue.Add(Control(11));
  ASSERT_TRUE(queue.Take().has_value());
  queue.Add(Control(11));
  EXPECT_EQ(Drain(queue), (std::vector<WindowEvent>{Control(11)}));
}

// Suppression is counted: two guards raise it to 2, and the inner one's end lowers it only to 1.
// Suppressed events are dropped, not held back, so the queue is still empty after both end.
TEST(EventQueueSuppression, NothingIsAddedWhileSuppressedAndItNests) {
  EventQueue queue;
  {
    SuppressedEvents outer(queue);
    {
      SuppressedEvents inner(queue);
      queue.Add(Control(7));
    }
    queue.Add(Control(6));  // still inside the outer suppression
  }
  EXPECT_EQ(queue.Size(), 0u);
  queue.Resume();  // an unmatched resume does not go below zero
  queue.Add(Control(3));
  EXPECT_EQ(queue.Size(), 1u);
}

TEST(EventQueueDiscard, DroppingOneControlsEventsKeepsTheRest) {
  EventQueue queue;
  queue.Add(Control(14, 256));
  queue.Add(Control(10));
  queue.Add(Control(14, 512));
  // Same identifier but another kind, so discarding control 14's events must leave it.
  queue.Add({EventKind::Repaint, 14, 0x100, 0});
  queue.DiscardControlEvents(14);
  const auto taken = Drain(queue);
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0], Control(10));
  EXPECT_EQ(taken[1].kind, EventKind::Repaint);

  queue.Add(Control(10, 0, 0x100));
  // Differs from the previous event only in its window, which keeps it from being coalesced and
  // lets the discard by window tell them apart.
  queue.Add(Control(10, 0, 0x300));
  queue.DiscardWindowEvents(0x100);
  EXPECT_EQ(Drain(queue), (std::vector<WindowEvent>{Control(10, 0, 0x300)}));
}

}  // namespace
}  // namespace cfg::test
