#include "window/ResponseReader.h"

#include <cstdint>
#include <vector>

#include "protocol/Response.h"

namespace cfg {

void ResponseReader::BeginCheckedExchange() {
  // No more than what waited at the first look: each poll that reads takes
  // at least a byte, so this ends even while a flood keeps the queue full,
  // and a read that fails ends it too.
  PollOutcome poll = Poll();
  std::int32_t left = poll.waiting - poll.taken;
  while (left > 0 && poll.taken > 0) {
    poll = Poll();
    left -= poll.taken;
  }
  lastResponse_.clear();
  lastLetter_.clear();
}

ResponseReader::PollOutcome ResponseReader::Poll() {
  PollOutcome outcome;
  if (!link_.IsOpen()) return outcome;
  const std::int32_t waiting = link_.AvailableInput();
  if (waiting <= 0) return outcome;
  outcome.waiting = waiting;

  // One zero-filled buffer for this poll alone; a report's text is read from
  // its start and never longer than waiting - 1, so it always ends in a zero.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(waiting) + 1, 0);
  const std::int32_t letterRead = link_.Read(buffer.data(), 1);
  if (letterRead == 1) outcome.taken = 1;
  Response response = FrameResponse(buffer[0], nullptr, 0);
  lastResponse_ = LetterText(response.letter);
  lastLetter_ = lastResponse_;
  if (lastLetter_.empty()) return outcome;

  if (CarriesText(response.letter)) {
    // Shown only once its text is read; a letter alone stays the last response.
    const std::int32_t wanted = waiting - 1;
    const std::int32_t got = link_.Read(buffer.data(), wanted);
    if (got <= 0) return outcome;
    outcome.taken += got;
    response = FrameResponse(static_cast<std::uint8_t>(response.letter), buffer.data(),
                             static_cast<std::size_t>(got < wanted ? got : wanted));
    lastResponse_ = response.text;
  }
  view_.Show(response);
  return outcome;
}

}  // namespace cfg
