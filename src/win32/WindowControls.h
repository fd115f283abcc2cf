#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "window/ControlIds.h"
#include "window/ControlLayout.h"
#include "window/EventQueue.h"
#include "window/Palette.h"
#include "win32/BrushTable.h"
#include "win32/CommandRouter.h"
#include "win32/ControlColors.h"
#include "win32/ControlFactory.h"
#include "win32/ControlRecord.h"
#include "win32/ControlRegistry.h"
#include "win32/ControlSubclass.h"
#include "win32/VisualStyles.h"

namespace cfg {

// The window's controls from creation to destruction: each is made by the
// factory, recorded in the registry, given its font and, for the readout and
// the log, our subclass; what the window hears of them goes to their
// colours and to the command router.
class WindowControls {
 public:
  WindowControls(HINSTANCE instance, HWND parent, EventQueue& events, BrushTable& brushes,
                 VisualStyles& styles)
      : factory_(instance, parent, styles),
        colors_(brushes),
        router_(events, parent),
        subclass_(registry_, colors_, router_, styles) {}
  ~WindowControls();
  WindowControls(const WindowControls&) = delete;
  WindowControls& operator=(const WindowControls&) = delete;

  // Creates and registers a control with its font (a font that could not be
  // made, null, leaves it the system font); fixedId 0 asks for an assigned
  // identifier. Returns the identifier, or 0 when the control cannot be created.
  ControlId Create(ControlKind kind, ControlId fixedId, int x, int y, int width, int height,
                   const char* text, HFONT font);
  // WM_PARENTNOTIFY(WM_DESTROY): a control without a subclass is being
  // destroyed; its brush and its waiting events go.
  void ControlDestroyed(HWND control);

  ControlRecord* Find(ControlId id) { return registry_.Find(id); }
  std::vector<HWND> Handles() const { return registry_.Handles(); }
  void SetColor(ControlRecord& record, ColorKind kind, Color color) {
    colors_.Set(record, kind, color);
  }
  // WM_CTLCOLORSTATIC / WM_CTLCOLOREDIT: the brush to answer with, or none
  // for the default processing.
  std::optional<LRESULT> AnswerColor(UINT message, HWND control, HDC dc);
  // WM_COMMAND from a control: the event it raises, if any.
  void RouteCommand(HWND control, WORD code) {
    router_.Route(registry_.Find(control), control, code);
  }
  EventQueue& Events() { return router_.Events(); }
  // What runs before the log paints (ControlSubclass::SetLogPaintHook).
  void SetLogPaintHook(const void* owner, std::function<bool(HWND)> hook) {
    subclass_.SetLogPaintHook(owner, std::move(hook));
  }
  void ClearLogPaintHook(const void* owner) { subclass_.ClearLogPaintHook(owner); }

 private:
  ControlRecord& Register(HWND handle, ControlKind kind, ControlId fixedId, HFONT font);

  ControlRegistry registry_;
  ControlFactory factory_;
  ControlColors colors_;
  CommandRouter router_;
  ControlSubclass subclass_;
};

}  // namespace cfg
