#include <winsock2.h>

#include <cstring>

#include "port/ErrorText.h"
#include "port/win32/TextEncoding.h"

namespace cfg {

namespace {

// The sockets' codes a user meets, in the words of a POSIX system: Windows'
// own texts for them are long, and the C library knows none of them.
const char* SocketWords(int code) {
  switch (code) {
    case WSAECONNREFUSED: return "Connection refused";
    case WSAETIMEDOUT: return "Connection timed out";
    case WSAECONNRESET: return "Connection reset by peer";
    case WSAECONNABORTED: return "Software caused connection abort";
    case WSAEHOSTUNREACH: return "No route to host";
    case WSAENETUNREACH: return "Network is unreachable";
    case WSAEADDRINUSE: return "Address already in use";
    case WSAEADDRNOTAVAIL: return "Cannot assign requested address";
    case WSAEACCES: return "Permission denied";
    default: return nullptr;
  }
}

}  // namespace

std::string ErrorText(int code) {
  if (const char* words = SocketWords(code)) return words;
  if (code < WSABASEERR) return std::strerror(code);  // the C library's errno
  wchar_t text[256] = {};
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      static_cast<DWORD>(code), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text,
                                      sizeof text / sizeof text[0], nullptr);
  std::string words = Utf8FromWide(text, length);
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.')) words.pop_back();
  return (words.empty() ? "error" : words) + " (error " + std::to_string(code) + ")";
}

}  // namespace cfg
