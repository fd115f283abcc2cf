#include "LineWatch.h"

#include <algorithm>
#include <iterator>

#include "FuzzCheck.h"

namespace cfg::fuzz {

std::size_t LineWatch::ArrivedBy(std::int64_t time) const {
  const auto after = std::upper_bound(
      script_.arrivals.begin(), script_.arrivals.end(), time,
      [](std::int64_t t, const Arrival& arrival) { return t < arrival.time; });
  return after == script_.arrivals.begin() ? 0 : std::prev(after)->end;
}

std::vector<std::uint8_t> LineWatch::WaitingAt(std::int64_t time) const {
  const std::size_t arrived = std::max(ArrivedBy(time), consumed_);
  return std::vector<std::uint8_t>(script_.line.begin() + static_cast<std::ptrdiff_t>(consumed_),
                                   script_.line.begin() + static_cast<std::ptrdiff_t>(arrived));
}

void LineWatch::CheckPoll(const PollRecord& poll) {
  const std::size_t waiting = ArrivedBy(poll.time) - consumed_;
  FUZZ_CHECK(poll.waiting >= 0 && static_cast<std::size_t>(poll.waiting) == waiting,
             "the port reported a waiting count the module did not send");

  // The clock stands still during a poll, so nothing arrives between its reads.
  std::int64_t stillWaiting = poll.waiting;
  for (const ReadRecord& read : poll.reads) {
    FUZZ_CHECK(read.asked <= stillWaiting, "a read asked for more than was waiting");
    stillWaiting -= read.asked;
    FUZZ_CHECK(read.asked > 0 && read.got.size() == static_cast<std::size_t>(read.asked),
               "a read returned other than it asked for");
    CheckTaken(read);
  }

  if (poll.waiting == 0) {
    FUZZ_CHECK(poll.reads.empty(), "a poll read although nothing was waiting");
    return;
  }
  FUZZ_CHECK(!poll.reads.empty() && poll.reads.front().asked == 1,
             "a poll did not start by taking one letter");
  const std::uint8_t letter = poll.reads.front().got.front();
  const bool reportWithText = (letter == 'T' || letter == 'D') && poll.waiting > 1;
  if (reportWithText) {
    FUZZ_CHECK(poll.reads.size() == 2 && poll.reads[1].asked == poll.waiting - 1,
               "a report poll did not take everything that was waiting");
  } else {
    FUZZ_CHECK(poll.reads.size() == 1, "a one-letter poll took more than its letter");
  }
}

void LineWatch::CheckTaken(const ReadRecord& read) {
  FUZZ_CHECK(consumed_ + read.got.size() <= script_.line.size(),
             "more bytes were taken than the module sent");
  FUZZ_CHECK(std::equal(read.got.begin(), read.got.end(), script_.line.begin() + consumed_),
             "the bytes taken are not the next ones the module sent");
  consumed_ += read.got.size();
}

}  // namespace cfg::fuzz
