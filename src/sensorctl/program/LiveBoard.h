#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "port/LiveTerminal.h"
#include "sensorctl/program/PassView.h"

namespace cfg::program {

// On a terminal: one line per port (its name, or what tells it apart from
// the others where the names are too long for the terminal), redrawn in place with ANSI cursor
// movements as its pass goes on (its step, then its result and, for a
// failure, the step and the reason), and the summary below them at the end.
class LiveBoard : public PassView {
 public:
  LiveBoard(std::FILE* out, std::vector<std::string> ports, const ProgramSettings& settings,
            TerminalSize size);

  void StepStarted(std::size_t index, const std::string& step) override;
  void Ended(std::size_t index, const PassRecord& record) override;
  int Finish(const std::vector<PassRecord>& records) override;

  // Whether a board of this many lines fits on the terminal: every line
  // must stay on the screen for the cursor to reach it.
  static bool Fits(std::size_t ports, TerminalSize size) {
    return static_cast<int>(ports) < size.rows;
  }

 private:
  struct Row {
    std::string state;   // "passed", "FAILED", or the step under way
    std::string detail;  // what the result says
    const char* colour;  // ANSI colour of the state, empty for none
  };
  std::string LineOf(std::size_t index) const;
  void Draw(std::size_t index);
  std::string Fitted(const std::string& text, std::size_t width) const;

  std::FILE* out_;
  std::vector<std::string> ports_;
  std::vector<std::string> labels_;  // what each row shows of its port
  ProgramSettings settings_;
  TerminalSize size_;
  std::size_t portWidth_ = 0;
  std::vector<Row> rows_;
};

}  // namespace cfg::program
