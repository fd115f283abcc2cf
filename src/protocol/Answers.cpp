#include "protocol/Answers.h"

#include <cstring>

#include "protocol/Letters.h"

namespace cfg {

ExpectedAnswer AnswerTo(const char* command) {
  if (std::strcmp(command, LinkCheck) == 0) return {Linked[0], 0};
  if (std::strcmp(command, ReadData) == 0) return {DataReport[0], Nak[0]};
  return {Ack[0], Nak[0]};
}

bool AnswerSaysDone(const char* command, const std::string& letter) {
  return letter.size() == 1 && letter[0] == AnswerTo(command).done;
}

}  // namespace cfg
