#pragma once

// A model of the window that follows the display operations' semantics:
// lists select by case-insensitive whole text, the log grows at the top,
// and operations on unknown identifiers do nothing.

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/ControlIds.h"
#include "ui/Display.h"

namespace cfg::test {

inline constexpr AssignedControls TestControls{1001, 1002, 1003, 1004};

class FakeDisplay : public Display {
 public:
  struct List {
    std::vector<std::string> items;
    int selected = -1;
  };

  explicit FakeDisplay(const AssignedControls& assigned = TestControls) {
    for (ControlId id : {PortCombo, PeriodCombo, ChannelCombo}) lists_[id];
    for (ControlId id : {WriteButton, PortStatusText, SendButton, PlusButton, MinusButton,
                         ReadButton, ExitButton, assigned.channelLabel, assigned.periodLabel,
                         assigned.temperatureField, assigned.linkStatusText})
      texts_[id];
    // The lists as the window fills them at start-up.
    lists_[ChannelCombo] = {{"1", "2", "3", "4", "5", "6"}, 0};
    lists_[PeriodCombo] = {{"1", "2", "5", "10", "15", "20", "30", "60"}, 0};
  }

  void SetText(ControlId control, const std::string& text) override {
    ++operations;
    if (auto* list = FindList(control)) {
      if (text.empty()) {
        list->selected = -1;
        return;
      }
      for (std::size_t i = 0; i < list->items.size(); ++i)
        if (SameIgnoringCase(list->items[i], text)) {
          list->selected = static_cast<int>(i);
          return;
        }
      return;
    }
    if (auto it = texts_.find(control); it != texts_.end()) it->second = text;
  }

  std::string GetText(ControlId control) override {
    if (auto* list = FindList(control))
      return list->selected < 0 ? std::string() : list->items[list->selected];
    if (control == LogBox) {
      std::string all;
      for (const auto& line : log) all += line + "\n";
      return all;
    }
    auto it = texts_.find(control);
    return it == texts_.end() ? std::string() : it->second;
  }

  void AddItem(ControlId control, int position, const std::string& text) override {
    ++operations;
    if (auto* list = FindList(control); list && position == -1) list->items.push_back(text);
    if (control == LogBox && position == 0) log.push_front(text);
  }

  void ClearItems(ControlId control) override {
    ++operations;
    if (auto* list = FindList(control)) *list = List{};
  }

  void SelectItem(ControlId control, int index) override {
    ++operations;
    if (auto* list = FindList(control))
      list->selected = (index >= 0 && index < static_cast<int>(list->items.size())) ? index : -1;
  }

  void SetColor(ControlId control, ColourKind kind, Colour colour) override {
    ++operations;
    if (!texts_.count(control) && control != LogBox) return;
    colours_[{control, kind}] = colour;
    colourChanges.push_back({control, kind, colour});
  }

  Colour TextColour(ControlId control) const { return ColourOf(control, ColourKind::Text); }
  Colour Background(ControlId control) const { return ColourOf(control, ColourKind::Background); }
  const List& ListOf(ControlId control) const { return lists_.at(control); }
  List& ListOf(ControlId control) { return lists_.at(control); }

  struct ColourChange {
    ControlId control;
    ColourKind kind;
    Colour colour;
  };

  std::deque<std::string> log;  // newest line first
  std::vector<ColourChange> colourChanges;
  int operations = 0;  // every changing operation, for "nothing changed" checks

 private:
  static bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
             return std::tolower(x) == std::tolower(y);
           });
  }
  List* FindList(ControlId control) {
    auto it = lists_.find(control);
    return it == lists_.end() ? nullptr : &it->second;
  }
  Colour ColourOf(ControlId control, ColourKind kind) const {
    auto it = colours_.find({control, kind});
    return it == colours_.end() ? NoColour : it->second;
  }

  std::map<ControlId, List> lists_;
  std::map<ControlId, std::string> texts_;
  std::map<std::pair<ControlId, ColourKind>, Colour> colours_;
};

}  // namespace cfg::test
