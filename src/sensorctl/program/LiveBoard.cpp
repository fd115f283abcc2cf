#include "sensorctl/program/LiveBoard.h"

#include <algorithm>

#include "sensorctl/program/PortLabels.h"

namespace cfg::program {

namespace {

constexpr char Green[] = "\x1b[32m";
constexpr char Red[] = "\x1b[31m";
constexpr char Plain[] = "";
// What a row keeps beside its port's name: two spaces and the longest
// state, "read-back ...".
constexpr std::size_t StateRoom = 2 + 13;

std::size_t LineWidth(TerminalSize size) { return static_cast<std::size_t>(std::max(size.columns - 1, 20)); }

}  // namespace

LiveBoard::LiveBoard(std::FILE* out, std::vector<std::string> ports,
                     const ProgramSettings& settings, TerminalSize size)
    : out_(out),
      ports_(std::move(ports)),
      // Long names in a narrow terminal (/dev/serial/by-id/...) would leave
      // rows alike and no state in view: each keeps what tells it apart.
      labels_(PortLabels(ports_, std::max<std::size_t>(LineWidth(size) - StateRoom, 8))),
      settings_(settings),
      size_(size) {
  for (const auto& label : labels_) portWidth_ = std::max(portWidth_, Utf8Characters(label));
  rows_.assign(ports_.size(), Row{"waiting", "", Plain});
  // The board's lines, once: from here on each is redrawn where it stands.
  for (std::size_t i = 0; i < ports_.size(); ++i) std::fprintf(out_, "%s\n", LineOf(i).c_str());
  std::fflush(out_);
}

std::string LiveBoard::Fitted(const std::string& text, std::size_t width) const {
  // A line longer than the terminal would wrap and push the board out of
  // place: it is cut, and the summary below tells the whole reason.
  if (Utf8Characters(text) <= width) return text;
  std::string cut;
  std::size_t characters = 0;
  for (char c : text) {
    const bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (starts && ++characters > width - 1) break;
    cut += c;
  }
  return cut + "~";
}

std::string LiveBoard::LineOf(std::size_t index) const {
  const Row& row = rows_[index];
  const std::string port = labels_[index] + std::string(portWidth_ - Utf8Characters(labels_[index]), ' ');
  const std::string text = port + "  " + row.state + (row.detail.empty() ? "" : "  " + row.detail);
  std::string line = Fitted(text, LineWidth(size_));
  if (*row.colour) {
    // The state alone in colour, once the line is cut to its width.
    const std::size_t at = port.size() + 2;
    if (line.size() >= at + row.state.size())
      line = line.substr(0, at) + row.colour + row.state + "\x1b[0m" + line.substr(at + row.state.size());
  }
  return line;
}

void LiveBoard::Draw(std::size_t index) {
  const std::string line = LineOf(index);
  // The cursor rests below the board: up to the line, redraw it, back down.
  const std::string up = std::to_string(ports_.size() - index);
  std::fputs(("\x1b[" + up + "A\r\x1b[2K" + line + "\x1b[" + up + "B\r").c_str(), out_);
}

void LiveBoard::StepStarted(std::size_t index, const std::string& step) {
  rows_[index] = Row{step + " ...", "", Plain};
  Draw(index);
  std::fflush(out_);
}

void LiveBoard::Ended(std::size_t index, const PassRecord& record) {
  if (record.Passed()) {
    rows_[index] = Row{"passed", ProgrammedDetail(settings_, record.pass), Green};
  } else {
    rows_[index] = Row{"FAILED", FailedStepText(record), Red};
  }
  Draw(index);
  std::fflush(out_);
}

int LiveBoard::Finish(const std::vector<PassRecord>& records) {
  std::fprintf(out_, "%s\n", SummaryLine(records).c_str());
  std::fflush(out_);
  return RunExitCode(records);
}

}  // namespace cfg::program
