#pragma once

// A display for benchmarks that still does each operation's work: texts are
// stored, lists select by whole text ignoring case, colours are kept, and
// every log line is copied in. The real log keeps every line; this one keeps
// the newest LogCapacity in reused slots, so that millions of polls copy
// each line without letting memory grow.

#include <array>
#include <cctype>
#include <cstddef>
#include <string>
#include <vector>

#include "ui/ControlIds.h"
#include "ui/Display.h"

namespace cfg::bench {

inline constexpr AssignedControls BenchControls{16, 17, 18, 19};

class LeanDisplay : public Display {
 public:
  static constexpr std::size_t LogCapacity = 4096;

  LeanDisplay() : log_(LogCapacity) {
    lists_[ChannelCombo] = {{"1", "2", "3", "4", "5", "6"}, 0};
    lists_[PeriodCombo] = {{"1", "2", "5", "10", "15", "20", "30", "60"}, 0};
    lists_[PortCombo] = {{"COM1"}, 0};
  }

  void SetText(ControlId control, const std::string& text) override {
    if (!Known(control)) return;
    if (List* list = ListOf(control)) {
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
    texts_[Slot(control)] = text;
  }

  std::string GetText(ControlId control) override {
    if (!Known(control)) return {};
    if (List* list = ListOf(control))
      return list->selected < 0 ? std::string() : list->items[static_cast<std::size_t>(list->selected)];
    return texts_[Slot(control)];
  }

  void AddItem(ControlId control, int position, const std::string& text) override {
    if (control == LogBox && position == 0) {
      log_[newest_ % LogCapacity] = text;
      ++newest_;
    } else if (List* list = Known(control) ? ListOf(control) : nullptr; list && position == -1) {
      list->items.push_back(text);
    }
  }

  void ClearItems(ControlId control) override {
    if (List* list = Known(control) ? ListOf(control) : nullptr) *list = List{};
  }

  void SelectItem(ControlId control, int index) override {
    if (List* list = Known(control) ? ListOf(control) : nullptr)
      list->selected = index >= 0 && index < static_cast<int>(list->items.size()) ? index : -1;
  }

  void SetColor(ControlId control, ColourKind kind, Colour colour) override {
    if (Known(control)) colours_[Slot(control)][kind == ColourKind::Text ? 0 : 1] = colour;
  }

  std::size_t LogLines() const { return newest_; }
  const std::string& NewestLogLine() const { return log_[(newest_ + LogCapacity - 1) % LogCapacity]; }

 private:
  struct List {
    std::vector<std::string> items;
    int selected = -1;
  };
  static constexpr std::size_t Controls = 20;  // fixed identifiers and BenchControls

  static bool Known(ControlId control) { return control > 0 && control < static_cast<ControlId>(Controls); }
  static std::size_t Slot(ControlId control) { return static_cast<std::size_t>(control); }
  List* ListOf(ControlId control) {
    return control == PortCombo || control == PeriodCombo || control == ChannelCombo
               ? &lists_[Slot(control)]
               : nullptr;
  }
  static bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
        return false;
    return true;
  }

  std::array<std::string, Controls> texts_;
  std::array<std::array<Colour, 2>, Controls> colours_{};
  std::array<List, Controls> lists_;
  std::vector<std::string> log_;
  std::size_t newest_ = 0;
};

}  // namespace cfg::bench
