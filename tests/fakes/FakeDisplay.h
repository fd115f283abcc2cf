/*
 * Keeps lists, texts and colours in maps keyed by control, and the entries made in the constructor
 * decide which identifiers are known. SetText and GetText look among the lists first, then
 * elsewhere. Changes to texts and colours are also appended to histories, so a test can check
 * their order as well as the final state.
 */
#pragma once

// A model of the window that follows the display operations' semantics:
// lists select by case-insensitive whole text, the log grows at the top,
// and operations on unknown identifiers do nothing.

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "window/ControlIds.h"
#include "window/Display.h"
#include "fakes/ModelList.h"

namespace cfg::test {

inline constexpr AssignedControls TestControls{1001, 1002, 1003, 1004};

class FakeDisplay : public Display {
 public:
  using List = ModelList;

  explicit FakeDisplay(const AssignedControls& assigned = TestControls) {
    // Indexing creates an empty list, which makes the control known; the port list stays empty,
    // with nothing selected, until items are added.
    for (ControlId id : {PortCombo, PeriodCombo, ChannelCombo}) lists_[id];
    for (ControlId id : {WriteButton, PortStatusText, SendButton, PlusButton, MinusButton,
                         ReadButton, ExitButton, assigned.channelLabel, assigned.periodLabel,
                         assigned.temperatureField, assigned.linkStatusText})
      texts_[id];
    // The lists as the window fills them at start-up.
    lists_[ChannelCombo] = ModelList::Channels();
    lists_[PeriodCombo] = ModelList::Periods();
  }

  void SetText(ControlId control, const std::string& text) override {
    // Counted before the lookup, so a call on an unknown control raises the count although it
    // alters nothing.
    ++operations;
    if (auto* list = FindList(control)) {
      list->SelectText(text);
      return;
    }
    if (auto it = texts_.find(control); it != texts_.end()) {
      it->second = text;
      // The colour is copied now: if red is set after the text, this record still holds the
      // earlier colour, so code must set the colour first for the text to appear in it.
      textsShown.push_back({control, text, TextColor(control)});
    }
  }

  std::string GetText(ControlId control) override {
    if (auto* list = FindList(control))
      return list->SelectedText();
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
    // Lists accept only position -1, which appends, and the log only 0; other positions are
    // counted but add nothing.
    if (auto* list = FindList(control); list && position == -1) list->items.push_back(text);
    if (control == LogBox && position == 0) log.push_front(text);
  }

  void ClearItems(ControlId control) override {
    ++operations;
    // A fresh list drops the selection along with the items, while the map entry stays, so the
    // control remains known.
    if (auto* list = FindList(control)) *list = List{};
  }

  void SelectItem(ControlId control, int index) override {
    ++operations;
    if (auto* list = FindList(control)) list->Select(index);
  }

  void SetColor(ControlId control, ColorKind kind, Color color) override {
    ++operations;
    // Lists have no colours here, so colouring one leaves no trace but the count.
    if (!texts_.count(control) && control != LogBox) return;
    colors_[{control, kind}] = color;
    colorChanges.push_back({control, kind, color});
  }

  Color TextColor(ControlId control) const { return ColorOf(control, ColorKind::Text); }
  Color Background(ControlId control) const { return ColorOf(control, ColorKind::Background); }
  const List& ListOf(ControlId control) const { return lists_.at(control); }
  List& ListOf(ControlId control) { return lists_.at(control); }

  struct ColorChange {
    ControlId control;
    ColorKind kind;
    Color color;
  };

  // A static text paints as soon as its text changes, in the colour it has then.
  struct TextShown {
    ControlId control;
    std::string text;
    Color textColor;
  };

  std::deque<std::string> log;  // newest line first
  std::vector<ColorChange> colorChanges;
  std::vector<TextShown> textsShown;
  int operations = 0;  // every changing operation, for "nothing changed" checks

 private:
  List* FindList(ControlId control) {
    auto it = lists_.find(control);
    return it == lists_.end() ? nullptr : &it->second;
  }
  Color ColorOf(ControlId control, ColorKind kind) const {
    auto it = colors_.find({control, kind});
    return it == colors_.end() ? NoColor : it->second;
  }

  std::map<ControlId, List> lists_;
  std::map<ControlId, std::string> texts_;
  std::map<std::pair<ControlId, ColorKind>, Color> colors_;
};

}  // namespace cfg::test
