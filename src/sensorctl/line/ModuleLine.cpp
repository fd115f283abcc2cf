#include "sensorctl/line/ModuleLine.h"

#include <algorithm>
#include <vector>

#include "protocol/Letters.h"
#include "protocol/ReportFields.h"

namespace cfg::line {

namespace {

// Waits are cut into slices so that a stop request is seen soon.
constexpr int ListenSliceMs = 200;

int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

}  // namespace

bool ModuleLine::Send(const std::string& bytes) {
  if (gone_) return false;
  const auto count = static_cast<std::int32_t>(bytes.size());
  const bool sent = channel_.Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), count) == count;
  if (!sent) gone_ = true;
  return sent;
}

InputWait ModuleLine::Fill(int milliseconds) {
  if (!pending_.empty()) return InputWait::Input;
  if (gone_) return InputWait::Gone;
  const InputWait wait = channel_.WaitForInput(milliseconds);
  if (wait == InputWait::Gone) gone_ = true;
  if (wait != InputWait::Input) return wait;
  const std::int32_t waiting = channel_.AvailableInput();
  if (waiting <= 0) return InputWait::Quiet;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(waiting));
  const std::int32_t got = channel_.Read(bytes.data(), waiting);
  pending_.insert(pending_.end(), bytes.begin(), bytes.begin() + std::max(0, got));
  return pending_.empty() ? InputWait::Quiet : InputWait::Input;
}

std::vector<std::uint8_t> ModuleLine::ReportBytes(char letter) {
  std::vector<std::uint8_t> text;
  // A data report's length is known: once its fields are in, a short grace
  // ends it instead of the whole gap. Anything past them is a longer
  // report, whose tail is awaited within the gap as any report's.
  const bool lengthKnown = letter == DataReport[0];
  while (text.size() < MaxReportLength) {
    const bool fieldsIn = lengthKnown && text.size() == DataReportWholeLength;
    const int quiet = fieldsIn ? std::min(DataReportGraceMs, timing_.reportGapMs) : timing_.reportGapMs;
    if (Fill(quiet) != InputWait::Input) break;
    reportEnded_ = Clock::now();
    const std::size_t take = std::min(pending_.size(), MaxReportLength - text.size());
    text.insert(text.end(), pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(take));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(take));
  }
  return text;
}

ReceivedResponse ModuleLine::Take() {
  ReceivedResponse response;
  response.arrived = std::chrono::system_clock::now();
  const std::uint8_t letter = pending_.front();
  pending_.pop_front();
  const bool meaningful = CarriesText(static_cast<char>(letter)) || letter == Linked[0] || letter == Ack[0] ||
                          letter == Nak[0];
  if (afterReport_ && !meaningful && onPieces_) {
    const auto apart = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - reportEnded_).count();
    if (apart > timing_.reportGapMs && apart < PiecesWithinGaps * timing_.reportGapMs)
      onPieces_(static_cast<int>(apart));
  }
  afterReport_ = false;
  std::vector<std::uint8_t> text;
  if (CarriesText(static_cast<char>(letter))) {
    reportEnded_ = Clock::now();
    text = ReportBytes(static_cast<char>(letter));
    afterReport_ = true;
  }
  static_cast<Response&>(response) = FrameResponse(letter, text.data(), text.size());
  return response;
}

Awaited ModuleLine::Await(const std::string& answers, ReceivedResponse& answer) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timing_.answerTimeoutMs);
  for (;;) {
    // One more look once the time is up: what is waiting by then counts.
    const InputWait wait = Fill(MillisecondsUntil(deadline));
    if (wait == InputWait::Gone) return Awaited::Gone;
    if (wait == InputWait::Quiet) {
      if (Clock::now() >= deadline) return Awaited::NoAnswer;
      continue;
    }
    ReceivedResponse response = Take();
    if (answers.find(response.letter) != std::string::npos) {
      answer = std::move(response);
      return Awaited::Answer;
    }
    if (CarriesText(response.letter) && onReport_) onReport_(response);
  }
}

bool ModuleLine::Listen(std::chrono::steady_clock::duration length,
                        const std::function<bool()>& stop) {
  const auto end = Clock::now() + length;
  while (!stop()) {
    // At the end, bytes already read but not yet taken are left: they came
    // with the last report, at the very end.
    const int left = MillisecondsUntil(end);
    if (left == 0) return true;
    const InputWait wait = Fill(std::min(left, ListenSliceMs));
    if (wait == InputWait::Gone) return false;
    if (wait == InputWait::Quiet) continue;
    const ReceivedResponse response = Take();
    if (CarriesText(response.letter) && onReport_) onReport_(response);
  }
  return true;
}

}  // namespace cfg::line
