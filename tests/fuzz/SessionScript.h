#pragma once

// How one fuzz input becomes a session: the bytes the module sends, when
// each chunk of them reaches the input queue, and what the user and the
// main loop do meanwhile.
//
// Input layout: byte 0 counts the script bytes behind it (capped at what is
// there); everything after the script is the line. Each script byte is one
// instruction, its top two bits the kind, its low six bits the value v:
//   00  the next v + 1 line bytes arrive (at the current arrival time)
//   01  the arrival time moves on by v ms
//   10  the loop sleeps v ms, then wakes up and polls
//   11  a control event for ScriptedControls[v % size]; for the port list,
//       the two parameter lists and the EXIT box, the next script byte is
//       the user's choice
// Line bytes that no chunk took arrive together at the end.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cfg::fuzz {

// The identifiers with an action, and two without one (a static text, the log).
inline constexpr std::int32_t ScriptedControls[] = {3, 4, 6, 7, 10, 11, 12, 13, 15, 5, 14};

struct Arrival {
  std::size_t end;    // the chunk runs from the previous arrival's end to here
  std::int64_t time;  // virtual ms; never less than the previous arrival's
};

struct HostStep {
  enum class Kind { IdleThenPoll, ControlEvent };
  Kind kind = Kind::IdleThenPoll;
  int idleMs = 0;
  std::int32_t control = 0;
  std::uint8_t choice = 0;
};

struct SessionScript {
  std::vector<std::uint8_t> line;
  std::vector<Arrival> arrivals;
  std::vector<HostStep> steps;
};

SessionScript DecodeSessionScript(const std::uint8_t* data, std::size_t size);

}  // namespace cfg::fuzz
