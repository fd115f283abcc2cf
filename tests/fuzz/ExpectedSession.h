#pragma once

// What the window, the line and the message boxes must show, worked out
// from the bytes each poll took off the line and from what the user did,
// without asking the reader or the actions how they did it.

#include <cstdint>
#include <string>
#include <vector>

#include "window/Palette.h"
#include "PollRecorder.h"

namespace cfg::fuzz {

using Bytes = std::vector<std::uint8_t>;

struct ExpectedBox {
  std::string title;
  std::string text;
  unsigned flags;
};

struct ExpectedWindow {
  std::string portStatusText;
  Color portStatusColor = NoColor;
  std::string linkStatusText;
  Color linkStatusColor = NoColor;
  std::string readout;
  Color readoutBackground = NoColor;
  Color labelsBackground = NoColor;  // the channel and period labels change together
  int portEntry = 0;     // -1: none selected
  int channelEntry = 0;
  int periodEntry = 0;
  std::vector<std::string> logOldestFirst;
};

// The entries of the lists as the window fills them; the port list is the
// fuzzer's own: the module's port, then one with nothing behind it.
inline const std::vector<std::string> PortEntries{"COM1", "COM9"};
inline const std::vector<std::string> ChannelEntries{"1", "2", "3", "4", "5", "6"};
inline const std::vector<std::string> PeriodEntries{"1", "2", "5", "10", "15", "20", "30", "60"};

// The polls an action makes: first those that take what was already waiting
// when a checked exchange begins, then those after its command.
struct ActionPolls {
  bool checkedExchange = false;
  int beforeCommand = 0;
  int afterCommand = 0;
};

class ExpectedSession {
 public:
  // One poll as the line saw it; its shape has already been checked.
  void ApplyPoll(const PollRecord& poll);

  // A control event, split where the action polls: what comes before its
  // polls (and how many it makes, given the bytes waiting on the line when
  // it runs), what happens once a checked exchange has taken what waited,
  // then what follows on the answer.
  ActionPolls BeginAction(std::int32_t control, int boxAnswer, const Bytes& waiting);
  void BeginCheckedExchange(std::int32_t control);
  void FinishAction(std::int32_t control, int boxAnswer);

  // Polls one loop wake-up makes: one while a port is open.
  int LoopPolls() const { return portOpen ? 1 : 0; }

  ExpectedWindow window;
  std::string lastResponse;
  std::string lastLetter;  // the first byte of the last response, as a check sees it
  bool portOpen = true;
  std::vector<Bytes> writes;
  std::vector<ExpectedBox> boxes;

 private:
  void Send(const Bytes& bytes);
  void ShowTemperatureReport(const std::string& text);
  void ShowDataReport(const std::string& text);
  static bool SelectByText(const std::vector<std::string>& entries, const std::string& text,
                           int& selected);
  static int ResponsesIn(const Bytes& waiting);
};

}  // namespace cfg::fuzz
