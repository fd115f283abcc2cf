// Report files on Windows.
#include <windows.h>

#include "port/ReportFiles.h"

namespace cfg {

namespace {

std::string Cause(const std::string& path, const std::string& what) {
  return path + ": " + what + " (error " + std::to_string(GetLastError()) + ")";
}

class Win32AppendOnlyFile : public AppendOnlyFile {
 public:
  Win32AppendOnlyFile(HANDLE file, bool wasEmpty) : file_(file), wasEmpty_(wasEmpty) {}
  ~Win32AppendOnlyFile() override { CloseHandle(file_); }

  bool Append(const std::string& record) override {
    // A handle with append access alone writes every record at the end,
    // whole, in one call.
    DWORD written = 0;
    const BOOL ok = WriteFile(file_, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    return ok && written == record.size() && FlushFileBuffers(file_);
  }
  bool WasEmpty() const override { return wasEmpty_; }

 private:
  HANDLE file_;
  bool wasEmpty_;
};

}  // namespace

std::unique_ptr<AppendOnlyFile> OpenAppendOnly(const std::string& path, std::string& error) {
  HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = Cause(path, "cannot be written");
    return nullptr;
  }
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
    error = path + ": not a regular file";
    CloseHandle(file);
    return nullptr;
  }
  return std::make_unique<Win32AppendOnlyFile>(file, size.QuadPart == 0);
}

bool ReplaceWholeFile(const std::string& path, const std::string& contents, std::string& error) {
  const std::string temporary = path + ".tmp-" + std::to_string(GetCurrentProcessId());
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return error = Cause(temporary, "cannot be written"), false;
  DWORD written = 0;
  const bool ok = WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written,
                            nullptr) &&
                  written == contents.size() && FlushFileBuffers(file);
  if (!ok) error = Cause(temporary, "cannot be written");
  CloseHandle(file);
  if (ok && MoveFileExA(temporary.c_str(), path.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  if (ok) error = Cause(path, "cannot be replaced");
  DeleteFileA(temporary.c_str());
  return false;
}

bool CanReplaceWholeFile(const std::string& path, std::string& error) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return error = path + ": is a folder", false;
  const std::string temporary = path + ".tmp-" + std::to_string(GetCurrentProcessId());
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return error = Cause(path, "cannot be written"), false;
  CloseHandle(file);
  return true;
}

}  // namespace cfg
