#include "sensorctl/core/Expected.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace cfg::core {
namespace {

TEST(Expected, AValueIsOkAndItsFailureIsDone) {
  Expected<std::string> made(std::string("+21.37"));
  ASSERT_TRUE(made.Ok());
  EXPECT_EQ(*made, "+21.37");
  EXPECT_EQ(made->size(), 6u);
  EXPECT_TRUE(made.Failure().Ok());
}

TEST(Expected, AFailureKeepsItsCodeAndText) {
  Expected<int> none(Outcome::Failure(HistoryUnavailable, "history.db: not a history file"));
  EXPECT_FALSE(none.Ok());
  EXPECT_FALSE(static_cast<bool>(none));
  EXPECT_EQ(none.Failure().code, HistoryUnavailable);
  EXPECT_EQ(none.Failure().message, "history.db: not a history file");
}

// An Outcome of Done with no value would let a caller take a value that is
// not there.
TEST(Expected, DoneWithoutAValueIsStillAFailure) {
  Expected<int> none(Outcome{});
  EXPECT_FALSE(none.Ok());
  EXPECT_FALSE(none.Failure().Ok());
}

TEST(Expected, HoldsWhatOnlyMoves) {
  Expected<std::unique_ptr<int>> made(std::make_unique<int>(7));
  ASSERT_TRUE(made.Ok());
  std::unique_ptr<int> taken = made.Take();
  EXPECT_EQ(*taken, 7);
}

}  // namespace
}  // namespace cfg::core
