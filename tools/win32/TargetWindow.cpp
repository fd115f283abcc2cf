/*
 * Finds the configurator's window by its title and matches its direct children, in enumeration
 * order, against ControlTable. Require throws when there is no window; Controls checks count,
 * class and fixed identifiers before it hands out any handle. Control and RowOf translate between
 * rows and handles by position, so the table's order must follow the order in which the children
 * are enumerated.
 */
#include "TargetWindow.h"

#include "ProbeFailure.h"
#include "RemoteMessages.h"

namespace cfg::probe {

namespace {

struct Search {
  HWND found = nullptr;
};

BOOL CALLBACK KeepConfiguratorWindow(HWND window, LPARAM lParam) {
  char title[64] = {};
  GetWindowTextA(window, title, sizeof title);
  // A message box may carry the same title as the main window, so dialogs are passed over by
  // class.
  if (std::string(title) != WindowTitle || ClassOf(window) == "#32770") return TRUE;
  reinterpret_cast<Search*>(lParam)->found = window;
  return FALSE;
}

struct Children {
  HWND parent;
  std::vector<HWND> handles;
};

// EnumChildWindows walks grandchildren too; only the window's own controls count.
BOOL CALLBACK KeepChild(HWND child, LPARAM lParam) {
  auto* children = reinterpret_cast<Children*>(lParam);
  if (GetParent(child) == children->parent) children->handles.push_back(child);
  return TRUE;
}

bool ClassFitsKind(const std::string& name, ControlKind kind) {
  switch (kind) {
    case ControlKind::PushButton: return name == "Button";
    case ControlKind::DropDownList: return name == "ComboBox";
    case ControlKind::StaticText: return name == "Static";
    case ControlKind::ReadOnlyEdit: return name == "Edit";
    // rfind from position 0 matches a prefix only, so a class name with a version suffix such as
    // "RichEdit20W" fits. The comparison is case-sensitive.
    case ControlKind::ReadOnlyRichEdit: return name.rfind("RichEdit", 0) == 0;
  }
  return false;
}

}  // namespace

HWND TargetWindow::Find() {
  Search search;
  EnumWindows(KeepConfiguratorWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TargetWindow TargetWindow::Require() {
  HWND window = Find();
  if (!window) throw ProbeFailure("the configurator's window is not there");
  return TargetWindow(window);
}

TargetWindow::TargetWindow(HWND window) : window_(window) {
  GetWindowThreadProcessId(window_, &process_);
}

std::vector<HWND> TargetWindow::Controls() const {
  Children children{window_, {}};
  EnumChildWindows(window_, KeepChild, reinterpret_cast<LPARAM>(&children));
  // The counts must agree before the loop below, which uses one index for both the handles and the
  // table.
  if (children.handles.size() != ControlTable.size())
    throw ProbeFailure("the window has " + std::to_string(children.handles.size()) +
                       " controls, not " + std::to_string(ControlTable.size()));
  for (std::size_t row = 0; row < ControlTable.size(); ++row) {
    const ControlRow& entry = ControlTable[row];
    HWND control = children.handles[row];
    const std::string name = ClassOf(control);
    // The message counts from 1, so a mismatch in row 0 is reported as control 1.
    if (!ClassFitsKind(name, entry.kind))
      throw ProbeFailure(std::string("control ") + std::to_string(row + 1) + " should be " +
                         entry.name + " but is of class " + name);
    // A fixedId of 0 means that the row prescribes no identifier, and the check is skipped.
    if (entry.fixedId != 0 && GetDlgCtrlID(control) != entry.fixedId)
      throw ProbeFailure(std::string(entry.name) + " has identifier " +
                         std::to_string(GetDlgCtrlID(control)) + ", not " +
                         std::to_string(entry.fixedId));
  }
  return children.handles;
}

HWND TargetWindow::Control(const ControlRow& entry) const {
  // The position comes from pointer arithmetic, so entry must be an element of ControlTable
  // itself, as RowNamed returns it; a copied row would give a meaningless index. Each call
  // enumerates and checks the children afresh.
  const std::size_t row = static_cast<std::size_t>(&entry - ControlTable.data());
  return Controls().at(row);
}

const ControlRow& RowNamed(const std::string& name) {
  for (const ControlRow& entry : ControlTable)
    if (name == entry.name) return entry;
  throw UsageError("no control is named " + name);
}

const ControlRow* RowOf(const TargetWindow& target, HWND control) {
  // Controls has already matched the count to the table, so each index here is valid in
  // ControlTable too. A handle that is not a direct child gives nullptr.
  const std::vector<HWND> controls = target.Controls();
  for (std::size_t row = 0; row < controls.size(); ++row)
    if (controls[row] == control) return &ControlTable[row];
  return nullptr;
}

}  // namespace cfg::probe
