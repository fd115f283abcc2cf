// What the controls show: texts, list items, the log's lines, colors.
#include <windows.h>

#include <vector>

#include "Commands.h"
#include "Output.h"
#include "ProbeFailure.h"
#include "RemoteMessages.h"
#include "ScreenColors.h"
#include "TargetWindow.h"
#include "TextCodec.h"
#include "Waiting.h"

namespace cfg::probe {

namespace {

constexpr unsigned long TextTimeoutMs = 5000;

// A table row paired with its window handle. The row is a reference into ControlTable, not a copy,
// because TargetWindow::Control works out the position from its address.
struct NamedControl {
  const ControlRow& row;
  HWND handle;
};

// The name is looked up before the window, so an unknown control is a UsageError even when the
// configurator is not running.
NamedControl Named(const std::string& name) {
  const ControlRow& row = RowNamed(name);
  return {row, TargetWindow::Require().Control(row)};
}

NamedControl NamedList(const std::string& name) {
  const NamedControl control = Named(name);
  if (control.row.kind != ControlKind::DropDownList)
    throw UsageError(name + " is not a drop-down list");
  return control;
}

// A drop-down list's selected item ("" when none), any other control's text.
std::string ShownText(const NamedControl& control) {
  if (control.row.kind != ControlKind::DropDownList) return ToUtf8(TextOf(control.handle));
  const int selected = ListSelection(control.handle);
  // -1 means nothing is selected and must not reach ListItem, which throws when the list has no
  // such item.
  return selected < 0 ? std::string() : ToUtf8(ListItem(control.handle, selected));
}

void Text(const Words& arguments) { PrintLine(ShownText(Named(arguments[0]))); }

void WaitText(const Words& arguments) {
  const NamedControl control = Named(arguments[0]);
  const DWORD limit = Milliseconds(arguments, 2, TextTimeoutMs);
  std::string shown;
  // Each poll leaves what it read in shown, so the failure can quote the last text seen. The
  // comparison uses the raw UTF-8 text; escaping is applied only to the message.
  if (!WaitUntil([&] { return (shown = ShownText(control)) == arguments[1]; }, limit))
    throw ProbeFailure(arguments[0] + " still shows \"" + EscapeLine(shown) + "\" after " +
                       std::to_string(limit) + " ms");
}

void Items(const Words& arguments) {
  const NamedControl list = NamedList(arguments[0]);
  const int count = ListCount(list.handle);
  // An empty list prints nothing and still succeeds.
  for (int index = 0; index < count; ++index) PrintLine(ToUtf8(ListItem(list.handle, index)));
}

// The whole text in one WM_GETTEXT, split at the paragraph ends. The break
// that ends the last line starts no further, empty line.
std::vector<std::wstring> LogLines(HWND log) {
  const std::wstring text = TextOf(log);
  std::vector<std::wstring> lines;
  std::wstring line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'\r' && text[i] != L'\n') {
      line += text[i];
      continue;
    }
    // Steps over the '\n' of a "\r\n" pair so that the pair counts as one break. "a\r\n\r\nb"
    // gives "a", "" and "b"; "a\r" gives just "a".
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void Log(const Words&) {
  for (const std::wstring& line : LogLines(Named("LogBox").handle)) PrintLine(ToUtf8(line));
}

// The rich edit's own first visible line, then that line's text.
void LogView(const Words&) {
  const HWND log = Named("LogBox").handle;
  const LRESULT first = Ask(log, EM_GETFIRSTVISIBLELINE);
  const std::vector<std::wstring> lines = LogLines(log);
  PrintLine(std::to_string(first));
  // The line number can lie past the last line, for instance 0 with an empty log. An empty line is
  // printed then, so the answer keeps its two lines.
  PrintLine(first >= 0 && static_cast<std::size_t>(first) < lines.size()
                ? ToUtf8(lines[static_cast<std::size_t>(first)]) : std::string());
}

void Pixel(const Words& arguments) {
  const NamedControl control = Named(arguments[0]);
  PrintLine(FormatColor(ControlPixel(control.handle, Number(arguments[1]), Number(arguments[2]))));
}

void Color(const Words& arguments) {
  PrintLine(FormatColor(BackgroundColor(Named(arguments[0]).handle)));
}

void Ink(const Words& arguments) {
  const auto ink = InkColor(Named(arguments[0]).handle);
  // InkColor gives no value when no pixel differs from the background, and dereferencing it then
  // would be undefined.
  if (!ink) throw ProbeFailure(arguments[0] + " shows only its background");
  PrintLine(FormatColor(*ink));
}

}  // namespace

// The two numbers are the fewest and most arguments, which RunCommand checks before the handler
// runs. WaitText can therefore read arguments 0 and 1 directly, while its optional third goes
// through Milliseconds, which falls back to TextTimeoutMs when it is left out.
void AddControlCommands(std::vector<Command>& commands) {
  commands.push_back({"text", "<control>", 1, 1, Text});
  commands.push_back({"wait-text", "<control> <text> [ms]", 2, 3, WaitText});
  commands.push_back({"items", "<list>", 1, 1, Items});
  commands.push_back({"log", "", 0, 0, Log});
  commands.push_back({"log-view", "", 0, 0, LogView});
  commands.push_back({"pixel", "<control> <x> <y>", 3, 3, Pixel});
  commands.push_back({"colour", "<control>", 1, 1, Color});
  commands.push_back({"ink", "<control>", 1, 1, Ink});
}

}  // namespace cfg::probe
