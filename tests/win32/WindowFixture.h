/*
 * Builds a live window with its fonts and controls before a test and takes it down afterwards.
 * Build creates the window, fills it through the display, pumps the thread's messages and discards
 * whatever start-up left in the event queue, so a test begins with an empty one. Tests then act on
 * real handles, call Pump to let messages reach the window, and read the outcome with Drain or
 * ControlEvents.
 */
#pragma once

// The configurator's window built as start-up builds it, for tests of the
// real controls under Wine.

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include <memory>
#include <optional>
#include <vector>

#include "window/ControlLayout.h"
#include "window/EventQueue.h"
#include "win32/ConfiguratorWindow.h"
#include "win32/ControlSet.h"
#include "win32/Win32Display.h"
#include "win32/WindowFonts.h"

namespace cfg::test {

inline void PrepareCommonControls() {
  INITCOMMONCONTROLSEX init{sizeof init, 0xB48};
  InitCommonControlsEx(&init);
}

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override { Build(std::nullopt); }

  // Builds the window; visualStyles forces the drawing decision when given.
  void Build(std::optional<bool> visualStyles) {
    // A test may call Build again after SetUp, so the previous window is destroyed before its
    // successor is created on the same event queue.
    window.reset();
    PrepareCommonControls();
    fonts = WindowFonts::Load();
    window = std::make_unique<ConfiguratorWindow>(GetModuleHandleA(nullptr), events);
    // Comes before Create and CreateControlSet, so the controls are built under the forced choice.
    if (visualStyles) window->Styles().Force(*visualStyles);
    ASSERT_TRUE(window->Create());
    display = std::make_unique<Win32Display>(window->Controls());
    assigned = CreateControlSet(*window, *display, fonts);
    Pump();
    Drain();
  }

  void TearDown() override {
    // The display was built on the window's controls, so it goes before the window does.
    display.reset();
    window.reset();
  }

  HWND Handle(ControlId id) {
    ControlRecord* record = window->Controls().Find(id);
    return record ? record->handle : nullptr;
  }

  // Handles every message waiting, as the main loop's wake-ups would.
  void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      // A key that matches an accelerator becomes a command and must not be dispatched as a plain
      // key as well. This applies only while the window is the active one.
      if (GetActiveWindow() == window->Handle() &&
          TranslateAcceleratorA(window->Handle(), window->Accelerators(), &message))
        continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }

  std::vector<WindowEvent> Drain() {
    std::vector<WindowEvent> taken;
    while (auto e = events.Take()) taken.push_back(*e);
    return taken;
  }

  // Empties the whole queue: events of other kinds are dropped here and cannot be found by a later
  // Drain.
  std::vector<WindowEvent> ControlEvents() {
    std::vector<WindowEvent> controlEvents;
    for (const WindowEvent& e : Drain())
      if (e.kind == EventKind::ControlEvent) controlEvents.push_back(e);
    return controlEvents;
  }

  EventQueue events;
  WindowFonts fonts;
  std::unique_ptr<ConfiguratorWindow> window;
  std::unique_ptr<Win32Display> display;
  AssignedControls assigned;
};

}  // namespace cfg::test
