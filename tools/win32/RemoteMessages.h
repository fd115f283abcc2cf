#pragma once

#include <windows.h>

#include <string>

namespace cfg::probe {

// Messages sent to the configurator's windows from this process. Each is
// bounded: a program that stops answering makes the command fail instead of
// hanging it. The system marshals the buffers of WM_GETTEXT and
// CB_GETLBTEXT between the processes.
LRESULT Ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// WM_GETTEXT: the control's current text (an edit's own buffer, which
// GetWindowText would not read from another process).
std::wstring TextOf(HWND window);

int ListCount(HWND list);
int ListSelection(HWND list);  // -1: none
std::wstring ListItem(HWND list, int index);

std::string ClassOf(HWND window);

// The first visible top-level window of the process with that class, or null.
HWND VisibleTopLevel(DWORD process, const std::string& className);

}  // namespace cfg::probe
