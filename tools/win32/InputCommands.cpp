// Acting as the user: clicks, choosing a list item, keystrokes.
#include <windows.h>

#include "Commands.h"
#include "ProbeFailure.h"
#include "RemoteMessages.h"
#include "TargetWindow.h"
#include "TextCodec.h"
#include "UserInput.h"
#include "Waiting.h"

namespace cfg::probe {

namespace {

constexpr DWORD DropTimeoutMs = 2000;
constexpr unsigned long SelectTimeoutMs = 3000;
constexpr DWORD PauseBetweenKeysMs = 50;

void Click(const Words& arguments) {
  const TargetWindow target = TargetWindow::Require();
  HWND control = target.Control(RowNamed(arguments[0]));
  BringProcessToFront(target.Handle(), target.Process());
  ClickMiddle(control);
}

// The opened list of a drop-down list is a top-level pop-up of the
// program's, shown only while the list is open.
HWND DroppedList(DWORD process) {
  return VisibleTopLevel(process, "ComboLBox");
}

int IndexOfItem(HWND list, const std::string& wanted) {
  const int count = ListCount(list);
  for (int index = 0; index < count; ++index)
    if (ToUtf8(ListItem(list, index)) == wanted) return index;
  throw ProbeFailure("the list has no item \"" + wanted + "\"");
}

// The item's middle on the screen, a failure when the opened list does not
// show it.
POINT ItemPoint(HWND dropped, int index) {
  RECT item{};
  if (Ask(dropped, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) ==
      LB_ERR)
    throw ProbeFailure("the opened list has no item " + std::to_string(index));
  RECT client{};
  GetClientRect(dropped, &client);
  if (item.top < 0 || item.bottom > client.bottom)
    throw ProbeFailure("the opened list does not show item " + std::to_string(index));
  POINT middle{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ClientToScreen(dropped, &middle);
  return middle;
}

// As a user chooses: a click opens the list, a click on the item chooses it
// and closes the list, so the program gets one real selection change.
void Select(const Words& arguments) {
  const TargetWindow target = TargetWindow::Require();
  const ControlRow& row = RowNamed(arguments[0]);
  if (row.kind != ControlKind::DropDownList) throw UsageError(arguments[0] + " is not a list");
  HWND list = target.Control(row);
  const int index = IndexOfItem(list, arguments[1]);
  const DWORD limit = Milliseconds(arguments, 2, SelectTimeoutMs);
  if (Ask(list, CB_GETDROPPEDSTATE)) throw ProbeFailure(arguments[0] + " is open already");

  BringProcessToFront(target.Handle(), target.Process());
  ClickMiddle(list);
  HWND dropped = nullptr;
  if (!WaitUntil([&] { return (dropped = DroppedList(target.Process())) != nullptr; },
                 DropTimeoutMs))
    throw ProbeFailure(arguments[0] + " did not open on a click");
  ClickAt(ItemPoint(dropped, index));
  int selected = -1;
  if (!WaitUntil([&] {
        return !Ask(list, CB_GETDROPPEDSTATE) && (selected = ListSelection(list)) == index;
      }, limit))
    throw ProbeFailure(arguments[0] + " shows item " + std::to_string(selected) +
                       " instead of item " + std::to_string(index) + " (\"" + arguments[1] +
                       "\") after the click");
}

// The pointer to the control's middle, then the wheel; the wheel's messages
// go to the window with the focus.
void Wheel(const Words& arguments) {
  const TargetWindow target = TargetWindow::Require();
  HWND control = target.Control(RowNamed(arguments[0]));
  BringProcessToFront(target.Handle(), target.Process());
  RECT bounds{};
  if (!GetWindowRect(control, &bounds)) throw ProbeFailure(arguments[0] + " is gone");
  const int notches = Number(arguments[1]);
  if (notches == 0) throw UsageError("a wheel turn of 0 notches");
  WheelAt({(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2}, notches);
}

void Key(const Words& arguments) {
  const TargetWindow target = TargetWindow::Require();
  BringProcessToFront(target.Handle(), target.Process());
  for (const std::string& chord : arguments) {
    PressChord(chord);
    Sleep(PauseBetweenKeysMs);
  }
}

}  // namespace

void AddInputCommands(std::vector<Command>& commands) {
  commands.push_back({"click", "<control>", 1, 1, Click});
  commands.push_back({"select", "<list> <item text> [ms]", 2, 3, Select});
  commands.push_back({"wheel", "<control> <notches>", 2, 2, Wheel});
  commands.push_back({"key", "<chord> [chord...]", 1, 100, Key});
}

}  // namespace cfg::probe
