#pragma once

// A drop-down list as the display operations define it, shared by the
// test display and the benchmark display: select by whole text ignoring
// case ("" selects nothing, no match keeps the selection), select by index
// (out of range selects nothing), and the lists as the window fills them.

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "window/ControlLayout.h"

namespace cfg::test {

struct ModelList {
  std::vector<std::string> items;
  int selected = -1;

  static ModelList Of(const char* const* first, const char* const* last) {
    return {std::vector<std::string>(first, last), 0};
  }
  static ModelList Channels() { return Of(ChannelItems.begin(), ChannelItems.end()); }
  static ModelList Periods() { return Of(PeriodItems.begin(), PeriodItems.end()); }

  void SelectText(const std::string& text) {
    if (text.empty()) {
      selected = -1;
      return;
    }
    for (std::size_t i = 0; i < items.size(); ++i)
      if (SameIgnoringCase(items[i], text)) {
        selected = static_cast<int>(i);
        return;
      }
  }
  void Select(int index) {
    selected = index >= 0 && index < static_cast<int>(items.size()) ? index : -1;
  }
  std::string SelectedText() const {
    return selected < 0 ? std::string() : items[static_cast<std::size_t>(selected)];
  }

  static bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
             return std::tolower(x) == std::tolower(y);
           });
  }
};

}  // namespace cfg::test
