#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "window/MessageBoxes.h"

namespace cfg::test {

// Records every box shown and answers from a script (OK when it runs out).
class FakeMessageBoxes : public MessageBoxes {
 public:
  struct Box {
    std::string title;
    std::string text;
    unsigned flags;
  };

  int ShowMessageBox(const std::string& title, const std::string& text, unsigned flags) override {
    shown.push_back({title, text, flags});
    if (whileShown) whileShown();
    if (answers.empty()) return IdOk;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::vector<Box> shown;
  std::deque<int> answers;
  std::function<void()> whileShown;  // what happens while the user reads the box
};

}  // namespace cfg::test
