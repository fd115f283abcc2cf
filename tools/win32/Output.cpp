#include "Output.h"

#include <windows.h>

#include "TextCodec.h"

namespace cfg::probe {

namespace {

// Raw bytes through WriteFile: the C runtime's text mode would turn "\n"
// into "\r\n" on the way to the shell.
void Write(DWORD stream, const std::string& bytes) {
  HANDLE handle = GetStdHandle(stream);
  DWORD written = 0;
  WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

void PrintLine(const std::string& utf8) { Write(STD_OUTPUT_HANDLE, EscapeLine(utf8) + "\n"); }

void PrintError(const std::string& message) {
  Write(STD_ERROR_HANDLE, "window-probe: " + EscapeLine(message) + "\n");
}

}  // namespace cfg::probe
