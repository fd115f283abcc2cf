// bench-floor: the configurator's fixed work done in straight-line code, as
// the floor its start-up, a click and idle are measured against
// (tools/bench-wine.sh). Nothing of the window layer is used, only the
// control table's data; what it does is what the configurator must do to
// show the same window and put the same bytes on the wire:
//
//   - the same manifest, icon and imports (res/configurator.rc; the same
//     system libraries), common controls initialised as the configurator
//     does it (twice) and COM;
//   - the three fonts (one screen DC for their height), the window class and
//     the hidden window with its accelerators;
//   - the fifteen controls with the table's classes, styles, geometry, texts,
//     fonts and colours: the rich edit from RICHED20.DLL with the themed
//     frame's subclass, the readout's focus subclass, the shared tooltip
//     window with its tools, the drop-down lists with the same height fit,
//     and filled;
//   - the window shown, then the scan's work on a module at COM1: open with
//     the link settings, "A", 1 ms, one poll, the port listed and selected,
//     the status shown, the port closed and opened again;
//   - a message loop that polls the port after every message and, on a click
//     of SendButton, reads the two lists and writes "B" and their values.
//
// It takes no options and ends on WM_CLOSE.
#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>
#include <objbase.h>
#include <richedit.h>
#include <shlwapi.h>
#include <uxtheme.h>
#include <vsstyle.h>

#include <cstdlib>
#include <string_view>

#include "window/ControlLayout.h"
#include "window/Palette.h"
#include "window/Texts.h"

namespace {

using namespace cfg;

constexpr char ClassName[] = "SameWorkFloor";
constexpr DWORD PushButtonStyle = 0x50030000;
constexpr DWORD DropDownStyle = 0x50A30003;
constexpr DWORD StaticStyle = 0x50020080;
constexpr DWORD EditStyle = 0x50030880;
constexpr DWORD RichEditStyle = 0x503119C4;

// Runs parallel to ControlTable: entry i holds the window made from row i. Entries stay null until
// the creation loop in WinMain fills them, and Control() relies on the shared index.
HWND controls[ControlTable.size()];
HBRUSH pendingBrush, readoutBrush;
// INVALID_HANDLE_VALUE means no port is open; WriteByte and Poll then do nothing, so callers need
// no test of their own.
HANDLE port = INVALID_HANDLE_VALUE;
// Set once by DecideStyles before the controls are made, because it decides the rich edit's border
// and the height the lists are created with.
bool themed = false;

using OpenThemeDataFn = HTHEME(WINAPI*)(HWND, LPCWSTR);
using CloseThemeDataFn = HRESULT(WINAPI*)(HTHEME);
using ContentRectFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCRECT, LPRECT);
using DrawBackgroundFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCRECT, LPCRECT);
// These stay null when uxtheme.dll or an export is missing. The library is never freed, so the
// pointers stay valid for as long as FrameSubclass may use them.
OpenThemeDataFn openTheme;
CloseThemeDataFn closeTheme;
ContentRectFn contentRect;
DrawBackgroundFn drawBackground;

template <typename F>
void Lookup(HMODULE module, const char* name, F& f) {
  f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Compares the text of the names, not their addresses. An unknown name, or a control not created
// yet, gives null.
HWND Control(const char* name) {
  for (std::size_t i = 0; i < ControlTable.size(); ++i)
    if (std::string_view(ControlTable[i].name) == name) return controls[i];
  return nullptr;
}

// Visual styles as the configurator decides them: uxtheme's IsAppThemed and
// common controls 6.
void DecideStyles() {
  HMODULE uxtheme = LoadLibraryA("uxtheme.dll");
  if (!uxtheme) return;
  BOOL(WINAPI * isAppThemed)() = nullptr;
  Lookup(uxtheme, "IsAppThemed", isAppThemed);
  Lookup(uxtheme, "OpenThemeData", openTheme);
  Lookup(uxtheme, "CloseThemeData", closeTheme);
  Lookup(uxtheme, "GetThemeBackgroundContentRect", contentRect);
  Lookup(uxtheme, "DrawThemeBackground", drawBackground);
  DWORD version = 0;
  if (HMODULE comctl = LoadLibraryA("COMCTL32.DLL")) {
    DLLGETVERSIONPROC getVersion = nullptr;
    Lookup(comctl, "DllGetVersion", getVersion);
    DLLVERSIONINFO info{};
    info.cbSize = sizeof info;
    // Major goes in the high word and minor in the low one, so versions compare as plain numbers:
    // 6.0 gives 0x60000 and passes, 5.82 gives 0x50052 and does not. With no answer the version
    // stays 0.
    if (getVersion && SUCCEEDED(getVersion(&info)))
      version = (info.dwMajorVersion << 16) | info.dwMinorVersion;
    FreeLibrary(comctl);
  }
  themed = isAppThemed && isAppThemed() && version >= 0x60000;
}

// The rich edit's themed frame; without visual styles it passes everything on.
LRESULT CALLBACK FrameSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR) {
  // Only with a nonzero wParam does lParam point to NCCALCSIZE_PARAMS; with zero it is a bare
  // RECT, which goes to the default handling.
  if (message == WM_NCCALCSIZE && wParam && themed && openTheme) {
    // The default runs first so that rgrc[0] has already lost the space of the standard non-client
    // parts, such as scroll bars, before the theme takes its border from what is left.
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (HTHEME theme = openTheme(window, L"edit")) {
      auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
      RECT content{};
      HDC dc = GetDC(window);
      if (SUCCEEDED(contentRect(theme, dc, EP_EDITTEXT, ETS_NORMAL, &params->rgrc[0], &content))) {
        // Leaves one more pixel free on each side: a content of 2,2 to 98,48 becomes 3,3 to 97,47.
        InflateRect(&content, -1, -1);
        params->rgrc[0] = content;
      }
      ReleaseDC(window, dc);
      closeTheme(theme);
      // Asks for a full redraw after a size change, since the old pixels would not fit the themed
      // border.
      return WVR_REDRAW;
    }
    return result;
  }
  if (message == WM_NCPAINT && themed && openTheme) {
    // Default painting comes first, so the themed frame lands on top of it.
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (HTHEME theme = openTheme(window, L"edit")) {
      RECT outer{}, client{};
      GetWindowRect(window, &outer);
      GetClientRect(window, &client);
      // The two points are the corners of the client rectangle, taken to screen coordinates to
      // match GetWindowRect. A window DC starts at the window's own corner, so both are then
      // shifted: with the window at 100,200, a client corner at 103,203 becomes 3,3. The client
      // has to move first, because shifting outer sets its left and top to zero.
      MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
      OffsetRect(&client, -outer.left, -outer.top);
      OffsetRect(&outer, -outer.left, -outer.top);
      HDC dc = GetWindowDC(window);
      // The theme background fills the whole rectangle; without this cut-out it would paint over
      // the text.
      ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
      drawBackground(theme, dc, EP_EDITTEXT, ETS_READONLY, &outer, nullptr);
      ReleaseDC(window, dc);
      closeTheme(theme);
    }
    return result;
  }
  // The subclass is taken off with the same procedure and id 0 it was installed with, and the
  // message still goes on to the control's own procedure.
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, FrameSubclass, 0);
  return DefSubclassProc(window, message, wParam, lParam);
}

// The readout's and the log's focus hook: here it only passes focus on.
LRESULT CALLBACK FocusSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR) {
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, FocusSubclass, 0);
  return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK TipSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                             DWORD_PTR) {
  // Each paint lifts the tip to the top of the order again, without moving, sizing or activating
  // it.
  if (message == WM_PAINT)
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, TipSubclass, 0);
  return DefSubclassProc(window, message, wParam, lParam);
}

// Gives the number at the start of the selected entry's text, as atoi stops at the first character
// that is no digit: "25 x" gives 25. No selection, or text without a leading number, gives 0.
int ListNumber(HWND list) {
  const LRESULT selected = SendMessageA(list, CB_GETCURSEL, 0, 0);
  if (selected == CB_ERR) return 0;
  const LRESULT length = SendMessageA(list, CB_GETLBTEXTLEN, selected, 0);
  char text[32] = {};
  // CB_GETLBTEXT takes no buffer size, so the length is checked beforehand: at most 31 characters
  // fit beside the terminating null.
  if (length == CB_ERR || length >= static_cast<LRESULT>(sizeof text)) return 0;
  SendMessageA(list, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(text));
  return std::atoi(text);
}

void WriteByte(int value) {
  // Only the low eight bits go out: 300 is sent as 44.
  const char byte = static_cast<char>(value & 0xFF);
  DWORD written = 0;
  if (port != INVALID_HANDLE_VALUE) WriteFile(port, &byte, 1, &written, nullptr);
}

// One poll: whatever waits is taken.
void Poll() {
  if (port == INVALID_HANDLE_VALUE) return;
  DWORD errors = 0;
  COMSTAT status{};
  // OpenPort sets no read timeouts, so a read waits until all the bytes asked for have come.
  // Asking for no more than the queue holds keeps the window from hanging.
  if (!ClearCommError(port, &errors, &status) || status.cbInQue == 0) return;
  char buffer[4096];
  DWORD read = 0;
  // At most 4096 bytes are taken at a time; the rest stays queued for the next poll.
  ReadFile(port, buffer, status.cbInQue < sizeof buffer ? status.cbInQue : sizeof buffer, &read,
           nullptr);
}

HANDLE OpenPort(const char* path) {
  // Share mode 0 makes the handle exclusive, so the port must be closed before it is opened again.
  // Without the overlapped flag, reads and writes block the calling thread.
  HANDLE handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr);
  if (handle == INVALID_HANDLE_VALUE) return handle;
  SetupComm(handle, 8, 8);
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  // Fills the DCB with the driver's present settings, so the fields not set below keep their
  // values.
  GetCommState(handle, &dcb);
  dcb.BaudRate = 115200;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = TWOSTOPBITS;
  dcb.fParity = TRUE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  SetCommState(handle, &dcb);
  // The three zeros turn read timeouts off. A write may take 100 ms per byte plus 10 ms, so the
  // single byte of WriteByte gives up after 110 ms.
  COMMTIMEOUTS timeouts{0, 0, 0, 100, 10};
  SetCommTimeouts(handle, &timeouts);
  return handle;
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // For a control's notification lParam is its window handle; the Tab accelerators arrive with
      // zero there, match no created button and end at the return below.
      if (reinterpret_cast<HWND>(lParam) == Control("SendButton") && HIWORD(wParam) == BN_CLICKED) {
        // Both lists are read before the first byte is written, so no window messages come between
        // the three bytes. On the wire the channel goes before the period.
        const int period = ListNumber(Control("PeriodCombo"));
        const int channel = ListNumber(Control("ChannelCombo"));
        WriteByte('B');
        WriteByte(channel);
        WriteByte(period);
        // Blocks the window's thread for 50 ms to let an answer arrive before the poll.
        Sleep(50);
        Poll();
      }
      return 0;
    // Read-only edits send this message as well as static controls. The brush returned fills the
    // background and SetBkColor colours the cells behind the letters, so the two must agree. The
    // control does not take over the brush; it must outlive the windows.
    case WM_CTLCOLORSTATIC: {
      HWND control = reinterpret_cast<HWND>(lParam);
      HDC dc = reinterpret_cast<HDC>(wParam);
      if (control == Control("ChannelLabel") || control == Control("PeriodLabel")) {
        SetBkColor(dc, PendingColor);
        return reinterpret_cast<LRESULT>(pendingBrush);
      }
      if (control == Control("TemperatureField")) {
        SetBkColor(dc, ReadoutColor);
        return reinterpret_cast<LRESULT>(readoutBrush);
      }
      if (control == Control("PortStatusText")) {
        SetTextColor(dc, PortLinkedColor);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    }
    // DestroyWindow sends WM_DESTROY, which posts the quit message that ends the loop in WinMain.
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// A negative height asks for the character height without internal leading. At 96 dots per inch,
// 10 points give 960 / 72, rounded to 13, and 24 points give 32. The caller owns the font and
// deletes it.
HFONT PointFont(HDC screen, const char* face, int points, bool bold) {
  return CreateFontA(-MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72), 0, 0, 0,
                     bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, face);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(1));
  HCURSOR cursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  HFONT guiFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  INITCOMMONCONTROLSEX init{sizeof init, 0xB48};
  InitCommonControlsEx(&init);
  InitCommonControlsEx(&init);  // the configurator's message-box support asks again
  CoInitialize(nullptr);

  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  HFONT buttonFont = PointFont(screen, "Arial", 10, false);
  HFONT labelFont = PointFont(screen, "Arial", 10, false);
  HFONT readoutFont = PointFont(screen, "WST_Engl", 24, true);
  DeleteDC(screen);

  WNDCLASSA windowClass{};
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon;
  windowClass.hCursor = cursor;
  // A system colour stands in for a brush here as its index plus one, since zero would mean no
  // background.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = ClassName;
  if (!RegisterClassA(&windowClass)) return 1;
  const DWORD style = WS_CAPTION | WS_SYSMENU;
  // Grows the wanted client area by caption and borders. The style must be the one the window is
  // created with, or the client size comes out different.
  RECT outer{0, 0, ClientWidth, ClientHeight};
  AdjustWindowRectEx(&outer, style, FALSE, 0);
  HWND window = CreateWindowExA(0, ClassName, WindowTitle, style, 0, 0, outer.right - outer.left,
                                outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ACCEL keys[] = {{FVIRTKEY | FNOINVERT, VK_TAB, 64001},
                  {FVIRTKEY | FNOINVERT | FSHIFT, VK_TAB, 64002}};
  HACCEL accelerators = CreateAcceleratorTableA(keys, 2);

  DecideStyles();
  // Loading the library registers its window class, so this has to precede the creation of the
  // rich edit; the module stays loaded until the process ends.
  const char* richEdit = LoadLibraryA("RICHED20.DLL") ? "RichEdit20A" : "RichEdit";
  HWND tips = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                              WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                              instance, nullptr);
  SetWindowSubclass(tips, TipSubclass, 0, 0);
  pendingBrush = CreateSolidBrush(PendingColor);
  readoutBrush = CreateSolidBrush(ReadoutColor);

  int nextId = 1000;
  for (std::size_t i = 0; i < ControlTable.size(); ++i) {
    const ControlRow& row = ControlTable[i];
    const char* className = "Button";
    DWORD exStyle = 0, controlStyle = PushButtonStyle;
    int height = row.height;
    const char* text = row.text;
    switch (row.kind) {
      case ControlKind::PushButton: break;
      case ControlKind::DropDownList:
        className = "ComboBox", controlStyle = DropDownStyle, text = "";
        // A drop-down list's creation height includes its opened list, not just the closed field;
        // the closed height is fitted further down.
        height = themed ? row.height + 30 : 350;
        break;
      case ControlKind::StaticText: className = "Static", controlStyle = StaticStyle; break;
      case ControlKind::ReadOnlyEdit:
        className = "Edit", exStyle = WS_EX_CLIENTEDGE, controlStyle = EditStyle;
        break;
      case ControlKind::ReadOnlyRichEdit:
        className = richEdit, exStyle = themed ? 0 : WS_EX_CLIENTEDGE;
        controlStyle = RichEditStyle, text = "";
        break;
    }
    // A fixedId of 0 means none: such rows get 1000, 1001 and so on in table order, and rows with
    // a fixed id use up no number. Reordering the table therefore changes these ids.
    const int id = row.fixedId ? row.fixedId : nextId++;
    HWND control = CreateWindowExA(exStyle, className, text, controlStyle, row.x, row.y, row.width,
                                   height, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   instance, nullptr);
    controls[i] = control;
    HFONT font = row.font == ControlFont::Button  ? buttonFont
                 : row.font == ControlFont::Label ? labelFont
                 : row.font == ControlFont::Readout ? readoutFont
                                                    : guiFont;
    if (row.kind == ControlKind::ReadOnlyRichEdit) {
      SetWindowSubclass(control, FrameSubclass, 0, 0);  // the frame; it is the focus hook too
      SendMessageA(control, EM_LIMITTEXT, static_cast<WPARAM>(-1), 0);
      // The subclass was installed after creation, when the frame had already been measured.
      // SWP_FRAMECHANGED has it measured again, now through FrameSubclass.
      SetWindowPos(control, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      // Adds change notifications to the mask already set instead of replacing it.
      SendMessageA(control, EM_SETEVENTMASK, 0,
                   SendMessageA(control, EM_GETEVENTMASK, 0, 0) | ENM_CHANGE);
    }
    if (row.kind == ControlKind::ReadOnlyEdit) SetWindowSubclass(control, FocusSubclass, 0, 0);
    // Must come before the height fit below, because a combo box works out its field height anew
    // when it gets a font.
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (row.kind == ControlKind::ReadOnlyRichEdit) {
      CHARFORMATA format{};
      format.cbSize = sizeof format;
      format.dwMask = CFM_COLOR;
      format.dwEffects = CFE_AUTOCOLOR;
      // SCF_ALL covers the text already present; the second call with SCF_DEFAULT covers text
      // inserted later.
      SendMessageA(control, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
      SendMessageA(control, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
      SendMessageA(control, EM_SETBKGNDCOLOR, 0, LogColor);
    }
    if (row.kind == ControlKind::DropDownList) {
      // Sets the field to a known 15 pixels, measures the closed control and takes the difference
      // as its border. If a row asks for 24 and the control measures 21, the border is 6 and the
      // field becomes 18, which makes 24 in all.
      SendMessageA(control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 15);
      RECT bounds{};
      GetWindowRect(control, &bounds);
      SendMessageA(control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                   row.height - ((bounds.bottom - bounds.top) - 15));
    }
    if (row.tooltip) {
      TOOLINFOA tool{};
      tool.cbSize = sizeof tool;
      tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      tool.hwnd = window;
      tool.uId = reinterpret_cast<UINT_PTR>(control);
      tool.lpszText = const_cast<char*>(row.tooltip);
      // A tool is known by its hwnd and uId together; deleting it first keeps a control from being
      // entered twice, and does nothing if it is not there.
      SendMessageA(tips, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
      SendMessageA(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
  }
  HWND channel = Control("ChannelCombo"), period = Control("PeriodCombo");
  // Index -1 appends without sorting, so the entries keep the order of the table.
  for (const char* item : ChannelItems)
    SendMessageA(channel, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(item));
  SendMessageA(channel, CB_SETCURSEL, 0, 0);
  for (const char* item : PeriodItems)
    SendMessageA(period, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(item));
  SendMessageA(period, CB_SETCURSEL, 0, 0);
  ShowWindow(window, SW_SHOWNORMAL);

  // The scan's work with the module on COM1.
  HWND ports = Control("PortCombo");
  SendMessageA(ports, CB_RESETCONTENT, 0, 0);
  port = OpenPort("\\\\.\\COM1");
  if (port != INVALID_HANDLE_VALUE) {
    WriteByte('A');
    // Raises the timer resolution to 1 ms; with the usual coarser tick the Sleep(1) below could
    // last many times longer.
    timeBeginPeriod(1);
    Sleep(1);
    DWORD errors = 0;
    COMSTAT status{};
    char answer = 0;
    DWORD read = 0;
    // The byte is read only if one is queued. Otherwise answer stays 0, the status text is left
    // alone, and the port is still listed and reopened.
    if (ClearCommError(port, &errors, &status) && status.cbInQue > 0)
      ReadFile(port, &answer, 1, &read, nullptr);
    if (answer == '&') {
      SetWindowTextA(Control("PortStatusText"), LinkEstablishedText);
      RedrawWindow(Control("PortStatusText"), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_FRAME);
    }
    SendMessageA(ports, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("COM1"));
    CloseHandle(port);
    SendMessageA(ports, CB_SETCURSEL, 0, 0);
    // The prefix takes four characters and the entry's text is written right behind it: "COM1"
    // with its null fills 9 of the 16 bytes.
    char name[16] = "\\\\.\\";
    SendMessageA(ports, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(name + 4));
    port = OpenPort(name);
  }

  MSG message;
  // Ends on the quit message, which gives 0, and also on an error, which gives -1. While no
  // message comes the thread sleeps here, so the port is not polled either.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    const bool key = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    // A key press taken as an accelerator has already become a WM_COMMAND and must not be
    // dispatched too. Other messages, and keys pressed while another window is active, skip the
    // translation.
    if (!(key && GetActiveWindow() == window && TranslateAcceleratorA(window, accelerators, &message))) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Poll();
  }
  if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
  // The tooltip window has no owner, so it did not go with the main window and is destroyed by
  // hand.
  DestroyWindow(tips);
  DestroyAcceleratorTable(accelerators);
  // The main window and its controls are gone once the loop has ended on the quit message, so no
  // control still uses these fonts and brushes.
  DeleteObject(buttonFont);
  DeleteObject(labelFont);
  DeleteObject(readoutFont);
  DeleteObject(pendingBrush);
  DeleteObject(readoutBrush);
  return 0;
}
