#include "MessageBoxView.h"

#include <algorithm>

#include "ProbeFailure.h"
#include "RemoteMessages.h"
#include "TextCodec.h"
#include "Waiting.h"

namespace cfg::probe {

namespace {

constexpr int MessageTextId = 0xFFFF;  // the static that holds a box's message
constexpr DWORD BoxCloseTimeoutMs = 3000;

struct ButtonName {
  int id;
  const char* name;
};

constexpr ButtonName ButtonNames[] = {
    {IDOK, "OK"},       {IDCANCEL, "Cancel"}, {IDABORT, "Abort"}, {IDRETRY, "Retry"},
    {IDIGNORE, "Ignore"}, {IDYES, "Yes"},     {IDNO, "No"},       {IDTRYAGAIN, "TryAgain"},
    {IDCONTINUE, "Continue"},
};

std::string NameOfButton(int id) {
  for (const ButtonName& button : ButtonNames)
    if (button.id == id) return button.name;
  return "id" + std::to_string(id);
}

struct Button {
  HWND handle;
  int id;
  LONG left;
};

BOOL CALLBACK KeepButton(HWND child, LPARAM lParam) {
  if (ClassOf(child) != "Button" || !IsWindowVisible(child)) return TRUE;
  RECT bounds{};
  GetWindowRect(child, &bounds);
  reinterpret_cast<std::vector<Button>*>(lParam)->push_back(
      {child, GetDlgCtrlID(child), bounds.left});
  return TRUE;
}

std::vector<Button> VisibleButtons(HWND box) {
  std::vector<Button> buttons;
  EnumChildWindows(box, KeepButton, reinterpret_cast<LPARAM>(&buttons));
  std::sort(buttons.begin(), buttons.end(),
            [](const Button& a, const Button& b) { return a.left < b.left; });
  return buttons;
}

}  // namespace

HWND FindBox(DWORD process) {
  return VisibleTopLevel(process, "#32770");
}

BoxContent ReadBox(HWND box) {
  BoxContent content;
  content.title = ToUtf8(TextOf(box));
  if (HWND message = GetDlgItem(box, MessageTextId)) content.text = ToUtf8(TextOf(message));
  for (const Button& button : VisibleButtons(box)) content.buttons.push_back(NameOfButton(button.id));
  // The button drawn as the default one. Wine's boxes keep DM_GETDEFID at
  // IDOK whatever the flags ask for, so the dialog's answer is no guide.
  for (const Button& button : VisibleButtons(box))
    if ((GetWindowLongW(button.handle, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      content.defaultButton = NameOfButton(button.id);
  return content;
}

std::string BoxButtonName(HWND window) {
  HWND root = GetAncestor(window, GA_ROOT);
  if (root == window || ClassOf(root) != "#32770" || ClassOf(window) != "Button") return {};
  return NameOfButton(GetDlgCtrlID(window));
}

void PressBoxButton(HWND box, const std::string& name) {
  for (const Button& button : VisibleButtons(box)) {
    if (NameOfButton(button.id) != name) continue;
    // Posted, not sent: the click ends the box's modal loop, and the program
    // may go straight on to its next box before a sent message would return.
    PostMessageW(button.handle, BM_CLICK, 0, 0);
    if (!WaitUntil([box] { return !IsWindow(box); }, BoxCloseTimeoutMs))
      throw ProbeFailure("the box stayed open after " + name + " was pressed");
    return;
  }
  throw ProbeFailure("the box has no button " + name);
}

}  // namespace cfg::probe
