/*
 * Reads another process's windows through messages and finds its top-level windows by class. Ask
 * carries the messages and turns a missing answer into a ProbeFailure; the text and list functions
 * build on it, asking for a length before the text itself. VisibleTopLevel walks the desktop's
 * windows instead, with a callback that fills a record on its stack.
 */
#include "RemoteMessages.h"

#include <vector>

#include "ProbeFailure.h"

namespace cfg::probe {

namespace {
constexpr UINT AnswerTimeoutMs = 3000;
}

LRESULT Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  // The return value tells only whether the message was answered; the answer itself lands in
  // result, so an answer of 0 is not taken for a failure.
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, AnswerTimeoutMs,
                           &result))
    throw ProbeFailure("the program did not answer message 0x" + std::to_string(message) +
                       " in time");
  return static_cast<LRESULT>(result);
}

std::wstring TextOf(HWND window) {
  const LRESULT length = Ask(window, WM_GETTEXTLENGTH);
  // One extra place for the terminator: 5 characters need a buffer of 6. That size goes along with
  // WM_GETTEXT and bounds the copy.
  std::vector<wchar_t> buffer(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
  const LRESULT copied = Ask(window, WM_GETTEXT, buffer.size(),
                             reinterpret_cast<LPARAM>(buffer.data()));
  return std::wstring(buffer.data(), copied > 0 ? static_cast<std::size_t>(copied) : 0);
}

int ListCount(HWND list) {
  const LRESULT count = Ask(list, CB_GETCOUNT);
  return count == CB_ERR ? 0 : static_cast<int>(count);
}

int ListSelection(HWND list) {
  const LRESULT selected = Ask(list, CB_GETCURSEL);
  return selected == CB_ERR ? -1 : static_cast<int>(selected);
}

std::wstring ListItem(HWND list, int index) {
  const LRESULT length = Ask(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
  if (length == CB_ERR) throw ProbeFailure("the list has no item " + std::to_string(index));
  // CB_GETLBTEXT takes no buffer size, so the buffer has to be sized from the length just asked
  // for, plus the terminator.
  std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT copied = Ask(list, CB_GETLBTEXT, static_cast<WPARAM>(index),
                             reinterpret_cast<LPARAM>(buffer.data()));
  return std::wstring(buffer.data(), copied > 0 ? static_cast<std::size_t>(copied) : 0);
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

namespace {

struct TopLevelSearch {
  DWORD process;
  const std::string& className;
  HWND found = nullptr;
};

BOOL CALLBACK KeepTopLevel(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<TopLevelSearch*>(lParam);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->process || !IsWindowVisible(window) || ClassOf(window) != search->className)
    return TRUE;
  // Returning FALSE ends the enumeration, so the first match is kept.
  search->found = window;
  return FALSE;
}

}  // namespace

HWND VisibleTopLevel(DWORD process, const std::string& className) {
  TopLevelSearch search{process, className};
  EnumWindows(KeepTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace cfg::probe
