#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

#include "window/ControlIds.h"
#include "window/ControlLayout.h"
#include "window/EventQueue.h"
#include "window/Palette.h"
#include "win32/BrushTable.h"
#include "win32/VisualStyles.h"

namespace cfg {

// Event types of the focus hooks and of a drop-down list's selection change.
inline constexpr std::int32_t FocusGainedEvent = 14000;
inline constexpr std::int32_t FocusLostEvent = 14001;
inline constexpr std::int32_t ListSelectionEvent = 768;

// The first identifier handed to a control created without a fixed one;
// above every fixed identifier.
inline constexpr ControlId FirstAssignedId = 1000;

class ControlRegistry;

struct ControlRecord {
  ControlId id;
  HWND handle;
  ControlKind kind;
  Color textColor = NoColor;
  Color background = NoColor;
  HBRUSH brush = nullptr;  // static text and edit: the shared brush of the background
  ControlRegistry* registry;
  bool destroyed = false;  // being destroyed: no longer found by identifier
};

// The window's controls: creation by kind, the record of each, the colors
// they answer with, and the events they raise.
class ControlRegistry {
 public:
  ControlRegistry(HINSTANCE instance, HWND parent, EventQueue& events, BrushTable& brushes,
                  VisualStyles& styles)
      : instance_(instance), parent_(parent), events_(events), brushes_(brushes),
        styles_(styles) {}
  ~ControlRegistry();
  ControlRegistry(const ControlRegistry&) = delete;
  ControlRegistry& operator=(const ControlRegistry&) = delete;

  // Creates and registers a control with its font (a font that could not be
  // made, null, leaves it the system font); fixedId 0 asks for an assigned
  // identifier. Returns the identifier, or 0 when the control cannot be created.
  ControlId Create(ControlKind kind, ControlId fixedId, int x, int y, int width, int height,
                   const char* text, HFONT font);

  ControlRecord* Find(ControlId id);
  ControlRecord* Find(HWND handle);
  std::vector<HWND> Handles() const;

  void SetColor(ControlRecord& record, ColorKind kind, Color color);
  // WM_CTLCOLORSTATIC / WM_CTLCOLOREDIT: the brush to answer with, or none
  // for the default processing.
  std::optional<LRESULT> AnswerColor(UINT message, HWND control, HDC dc);
  // WM_COMMAND from a control: the event it raises, if any.
  void RouteCommand(HWND control, WORD code);
  // WM_PARENTNOTIFY(WM_DESTROY): a control without a subclass is being
  // destroyed; its brush and its waiting events go.
  void ControlDestroyed(HWND control);

  EventQueue& Events() { return events_; }
  BrushTable& Brushes() { return brushes_; }
  HWND Parent() const { return parent_; }

 private:
  static LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR subclassId, DWORD_PTR refData);
  HWND CreateWindowOfKind(ControlKind kind, int x, int y, int width, int height,
                          const char* text);
  void FitDropDownHeight(HWND list, int height);
  void PrepareRichEdit(HWND edit);
  void Register(HWND handle, ControlKind kind, ControlId id, HFONT font);
  void Forget(ControlRecord* record);
  void RaiseControlEvent(ControlId id, std::int32_t type);
  void ApplyRichEditTextColor(const ControlRecord& record);
  LRESULT ThemedFrameCalcSize(ControlRecord& record, WPARAM wParam, LPARAM lParam);
  LRESULT ThemedFramePaint(ControlRecord& record, WPARAM wParam, LPARAM lParam);

  HINSTANCE instance_;
  HWND parent_;
  EventQueue& events_;
  BrushTable& brushes_;
  VisualStyles& styles_;
  std::vector<std::unique_ptr<ControlRecord>> records_;
  ControlId nextAssignedId_ = FirstAssignedId;
  const char* richEditClass_ = nullptr;
};

}  // namespace cfg
