#pragma once

#include <windows.h>

#include <functional>
#include <utility>

#include "window/ControlLayout.h"
#include "win32/CommandRouter.h"
#include "win32/ControlColors.h"
#include "win32/ControlRecord.h"
#include "win32/ControlRegistry.h"
#include "win32/VisualStyles.h"

namespace cfg {

// The readout and the log are the only controls with a subclass of ours:
// every message to a subclassed control passes the common controls' chain,
// which costs a window-property lookup (a Wine server call) per message.
inline bool HasSubclass(ControlKind kind) {
  return kind == ControlKind::ReadOnlyEdit || kind == ControlKind::ReadOnlyRichEdit;
}

// Between the readout's frame and its text, on either side.
inline constexpr int ReadoutMarginPixels = 2;

// Our subclass of the readout and the log: their focus changes become
// events, the log keeps its text colour across a new font, has its themed
// frame and takes its waiting lines before it paints, the readout keeps
// narrow margins across a new font, and at WM_NCDESTROY the control's
// record, brush and waiting events go.
class ControlSubclass {
 public:
  ControlSubclass(ControlRegistry& registry, ControlColors& colors, CommandRouter& router,
                  VisualStyles& styles)
      : registry_(registry), colors_(colors), router_(router), styles_(styles) {}
  ControlSubclass(const ControlSubclass&) = delete;
  ControlSubclass& operator=(const ControlSubclass&) = delete;

  // The record must stay where it is while the subclass is on.
  void Attach(ControlRecord& record);
  // Before this object goes, for a control that is still alive.
  void Detach(HWND control);
  // Called with the log before it paints; false leaves the paint for later
  // (the log stays due for it). Owner names who set it, so that only the
  // same owner clears it.
  void SetLogPaintHook(const void* owner, std::function<bool(HWND)> hook) {
    hookOwner_ = owner;
    logPaintHook_ = std::move(hook);
  }
  void ClearLogPaintHook(const void* owner) {
    if (owner != hookOwner_) return;
    hookOwner_ = nullptr;
    logPaintHook_ = nullptr;
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR subclassId, DWORD_PTR refData);
  LRESULT OnMessage(HWND window, ControlRecord& record, UINT message, WPARAM wParam,
                    LPARAM lParam);

  ControlRegistry& registry_;
  ControlColors& colors_;
  CommandRouter& router_;
  VisualStyles& styles_;
  const void* hookOwner_ = nullptr;
  std::function<bool(HWND)> logPaintHook_;
};

}  // namespace cfg
