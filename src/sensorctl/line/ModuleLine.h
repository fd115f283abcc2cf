#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "protocol/Response.h"
#include "protocol/SerialChannel.h"

namespace cfg::line {

struct LineTiming {
  int answerTimeoutMs;  // from the end of a command to its answer letter
  int reportGapMs;      // a quiet line this long ends a report
  // A gap the user gave stands; the default one grows with a longer
  // latency timer of the port's adapter (AdapterGap.h).
  bool gapGiven = false;
};

// One response as the line took it, with the time its letter was read. Its
// text is the module's Windows-1251 bytes, where a report's fields are found
// by position; line/ turns it into UTF-8 as it takes the fields
// (Exchanges::ReadData, ReadingOfReport), and nothing beyond line/ holds it.
struct ReceivedResponse : Response {
  std::chrono::system_clock::time_point arrived;
};

enum class Awaited { Answer, NoAnswer, Gone };

// The module's line with answers awaited as they arrive. Every byte that is
// read is one response: a report letter and its text up to a quiet gap, an
// answer letter, or a byte of no meaning, skipped. Reports that arrive while
// an answer is awaited go to the report handler, never taken for the answer.
class ModuleLine {
 public:
  using ReportHandler = std::function<void(const ReceivedResponse&)>;
  // Longer reports are cut here; the rest is read as responses of its own.
  static constexpr std::size_t MaxReportLength = 4096;
  // How long the line must stay quiet after a data report's last field:
  // enough for bytes an adapter hands over in the same burst.
  static constexpr int DataReportGraceMs = 2;

  ModuleLine(WaitableChannel& channel, LineTiming timing) : channel_(channel), timing_(timing) {}

  void OnReport(ReportHandler handler) { onReport_ = std::move(handler); }
  // Bytes of no meaning that come soon after a report, but later than the
  // gap, are most likely its rest, cut off by a gap too short for the
  // adapter (a latency timer longer than the gap allows): told with how far
  // apart they came, once for each report.
  using PiecesHandler = std::function<void(int apartMs)>;
  void OnReportInPieces(PiecesHandler handler) { onPieces_ = std::move(handler); }
  // Bytes of no meaning later than this many gaps after a report are taken
  // for noise, not for its rest.
  static constexpr int PiecesWithinGaps = 3;
  // Command letter and arguments in one write; false when it did not go out.
  bool Send(const std::string& bytes);
  // The first response whose letter is one of answers, within the timeout
  // from now. A report letter among answers (the DataReport) comes with its text.
  Awaited Await(const std::string& answers, ReceivedResponse& answer);
  // Takes responses until the time is up or stop turns true; false when the
  // device went away.
  bool Listen(std::chrono::steady_clock::duration length, const std::function<bool()>& stop);

  const LineTiming& Timing() const { return timing_; }

 private:
  using Clock = std::chrono::steady_clock;
  InputWait Fill(int milliseconds);
  ReceivedResponse Take();
  std::vector<std::uint8_t> ReportBytes(char letter);

  WaitableChannel& channel_;
  LineTiming timing_;
  ReportHandler onReport_;
  PiecesHandler onPieces_;
  Clock::time_point reportEnded_{};  // when the last report's last byte came
  bool afterReport_ = false;         // nothing taken since that report
  std::deque<std::uint8_t> pending_;
  bool gone_ = false;
};

}  // namespace cfg::line
