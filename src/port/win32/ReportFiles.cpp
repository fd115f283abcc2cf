// Report files on Windows.
#include <windows.h>

#include "port/ReportFiles.h"
#include "port/win32/TextEncoding.h"

namespace cfg {

namespace {

std::string Cause(const std::string& path, const std::string& what) {
  return path + ": " + what + " (error " + std::to_string(GetLastError()) + ")";
}

}  // namespace

bool ReplaceWholeFile(const std::string& path, const std::string& contents, std::string& error) {
  const std::string temporary = path + ".tmp-" + std::to_string(GetCurrentProcessId());
  const std::wstring wideTemporary = WideFromUtf8(temporary);
  HANDLE file = CreateFileW(wideTemporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return error = Cause(temporary, "cannot be written"), false;
  DWORD written = 0;
  const bool ok = WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written,
                            nullptr) &&
                  written == contents.size() && FlushFileBuffers(file);
  if (!ok) error = Cause(temporary, "cannot be written");
  CloseHandle(file);
  if (ok && MoveFileExW(wideTemporary.c_str(), WideFromUtf8(path).c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  if (ok) error = Cause(path, "cannot be replaced");
  DeleteFileW(wideTemporary.c_str());
  return false;
}

bool CanReplaceWholeFile(const std::string& path, std::string& error) {
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return error = path + ": is a folder", false;
  const std::string temporary = path + ".tmp-" + std::to_string(GetCurrentProcessId());
  HANDLE file = CreateFileW(WideFromUtf8(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return error = Cause(path, "cannot be written"), false;
  CloseHandle(file);
  return true;
}

bool RemoveFile(const std::string& path) { return DeleteFileW(WideFromUtf8(path).c_str()) != FALSE; }

}  // namespace cfg
