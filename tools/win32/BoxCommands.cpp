// The configurator's message boxes: what they say, waiting for them, answering them.
#include <windows.h>

#include "Commands.h"
#include "MessageBoxView.h"
#include "Output.h"
#include "ProbeFailure.h"
#include "TargetWindow.h"
#include "Waiting.h"

namespace cfg::probe {

namespace {

constexpr unsigned long BoxTimeoutMs = 5000;
constexpr unsigned long QuietTimeMs = 1000;

std::string Joined(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
  return line;
}

// Four lines: title, message, the buttons from left to right, the default button.
void PrintBox(HWND box) {
  const BoxContent content = ReadBox(box);
  PrintLine(content.title);
  PrintLine(content.text);
  PrintLine(Joined(content.buttons));
  PrintLine(content.defaultButton);
}

void Box(const Words&) {
  HWND box = FindBox(TargetWindow::Require().Process());
  if (!box) throw ProbeFailure("the configurator shows no message box");
  PrintBox(box);
}

void BoxWait(const Words& arguments) {
  const DWORD limit = Milliseconds(arguments, 0, BoxTimeoutMs);
  const DWORD process = TargetWindow::Require().Process();
  HWND box = nullptr;
  if (!WaitUntil([&] { return (box = FindBox(process)) != nullptr; }, limit))
    throw ProbeFailure("no message box appeared in " + std::to_string(limit) + " ms");
  PrintBox(box);
}

void BoxPress(const Words& arguments) {
  HWND box = FindBox(TargetWindow::Require().Process());
  if (!box) throw ProbeFailure("the configurator shows no message box");
  PressBoxButton(box, arguments[0]);
}

// Polls the whole time; a box stays until it is answered, so none slips by.
void NoBox(const Words& arguments) {
  const DWORD limit = Milliseconds(arguments, 0, QuietTimeMs);
  const DWORD process = TargetWindow::Require().Process();
  HWND box = nullptr;
  if (!WaitUntil([&] { return (box = FindBox(process)) != nullptr; }, limit, 10)) return;
  const BoxContent content = ReadBox(box);
  throw ProbeFailure("a message box appeared: " + content.title + ": " + content.text);
}

}  // namespace

void AddBoxCommands(std::vector<Command>& commands) {
  commands.push_back({"box", "", 0, 0, Box});
  commands.push_back({"box-wait", "[ms]", 0, 1, BoxWait});
  commands.push_back({"box-press", "<OK|Yes|No|Cancel>", 1, 1, BoxPress});
  commands.push_back({"no-box", "[ms]", 0, 1, NoBox});
}

}  // namespace cfg::probe
