#pragma once

// A display for benchmarks that still does each operation's work: texts are
// stored, lists select by whole text ignoring case, colors are kept, and
// every log line is copied in. The real log keeps its newest lines within
// its bound; this one keeps the newest LogCapacity in reused slots, so that
// millions of polls copy each line without letting memory grow.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "window/ControlIds.h"
#include "window/Display.h"
#include "fakes/ModelList.h"

namespace cfg::bench {

inline constexpr AssignedControls BenchControls{16, 17, 18, 19};

class LeanDisplay : public Display {
 public:
  static constexpr std::size_t LogCapacity = 4096;

  LeanDisplay() : log_(LogCapacity) {
    lists_[ChannelCombo] = List::Channels();
    lists_[PeriodCombo] = List::Periods();
    lists_[PortCombo] = {{"COM1"}, 0};
  }

  void SetText(ControlId control, const std::string& text) override {
    if (!Known(control)) return;
    if (List* list = ListOf(control)) {
      list->SelectText(text);
      return;
    }
    texts_[Slot(control)] = text;
  }

  std::string GetText(ControlId control) override {
    if (!Known(control)) return {};
    if (List* list = ListOf(control))
      return list->SelectedText();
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
    if (List* list = Known(control) ? ListOf(control) : nullptr) list->Select(index);
  }

  void SetColor(ControlId control, ColorKind kind, Color color) override {
    if (Known(control)) colors_[Slot(control)][kind == ColorKind::Text ? 0 : 1] = color;
  }

  std::size_t LogLines() const { return newest_; }
  const std::string& NewestLogLine() const { return log_[(newest_ + LogCapacity - 1) % LogCapacity]; }

 private:
  using List = test::ModelList;
  static constexpr std::size_t Controls = 20;  // fixed identifiers and BenchControls

  static bool Known(ControlId control) { return control > 0 && control < static_cast<ControlId>(Controls); }
  static std::size_t Slot(ControlId control) { return static_cast<std::size_t>(control); }
  List* ListOf(ControlId control) {
    return control == PortCombo || control == PeriodCombo || control == ChannelCombo
               ? &lists_[Slot(control)]
               : nullptr;
  }

  std::array<std::string, Controls> texts_;
  std::array<std::array<Color, 2>, Controls> colors_{};
  std::array<List, Controls> lists_;
  std::vector<std::string> log_;
  std::size_t newest_ = 0;
};

}  // namespace cfg::bench
