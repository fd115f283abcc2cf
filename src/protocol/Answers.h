#pragma once

#include <string>

namespace cfg {

// What the module answers to a command: the letter that says it was done
// ("&" to the link check, "Y" to the others, the data report to a read), and
// the one that says the sensor refused it ("N"; none for the link check).
struct ExpectedAnswer {
  char done = 0;
  char refused = 0;
};

ExpectedAnswer AnswerTo(const char* command);

// True when letter, the first byte of a response read after the command
// (as a one-letter text; "" when none was), says the command was done.
bool AnswerSaysDone(const char* command, const std::string& letter);

}  // namespace cfg
