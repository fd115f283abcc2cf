#include <windows.h>

#include "port/win32/KernelHandles.h"
#include "port/SmallFile.h"
#include "port/win32/TextEncoding.h"

namespace cfg {

namespace {

std::string LastErrorText() {
  const DWORD code = GetLastError();
  wchar_t text[256] = {};
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                      MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text,
                                      sizeof text / sizeof text[0], nullptr);
  std::string words = Utf8FromWide(text, length);
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.')) words.pop_back();
  return (words.empty() ? "error" : words) + " (error " + std::to_string(code) + ")";
}

}  // namespace

SmallFileRead ReadSmallFile(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& cause) {
  bytes.clear();
  // Shared for writing too: an editor that holds the file open does not stop the reader.
  const std::wstring widePath = WideFromUtf8(path);
  UniqueHandle file(CreateFileW(widePath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    // A folder cannot be opened this way; say what it is rather than "access denied".
    const DWORD attributes = GetFileAttributesW(widePath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return SmallFileRead::NotRegular;
    return cause = LastErrorText(), SmallFileRead::CannotRead;
  }
  LARGE_INTEGER size{};
  if (GetFileType(file.Get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.Get(), &size)) return SmallFileRead::NotRegular;
  if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) return SmallFileRead::TooLarge;
  bytes.resize(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  if (!bytes.empty() && !ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
    bytes.clear();
    return cause = LastErrorText(), SmallFileRead::CannotRead;
  }
  bytes.resize(read);
  return SmallFileRead::Read;
}

std::string FirstLineOf(const std::string& path, std::size_t maxBytes) {
  UniqueHandle file(CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file || GetFileType(file.Get()) != FILE_TYPE_DISK) return {};
  std::string bytes(maxBytes, '\0');
  DWORD read = 0;
  if (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) return {};
  bytes.resize(read);
  const std::size_t end = bytes.find('\n');
  if (end == std::string::npos) return read < maxBytes ? bytes : std::string();
  bytes.resize(end > 0 && bytes[end - 1] == '\r' ? end - 1 : end);
  return bytes;
}

bool PathExists(const std::string& path) {
  return GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace cfg
