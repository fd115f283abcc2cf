#include "port/StoredPath.h"

#include <windows.h>

#include "port/win32/SystemErrors.h"
#include "port/win32/TextEncoding.h"

namespace cfg {

namespace {

struct Place {
  HKEY root;
  const wchar_t* key;
  const char* name;  // for messages
};

Place PlaceOf(PathScope scope) {
  if (scope == PathScope::Machine)
    return {HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment",
            "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment"};
  return {HKEY_CURRENT_USER, L"Environment", "HKCU\\Environment"};
}

std::string Failure(const Place& place, const char* what, LONG status) {
  return std::string("PATH in ") + place.name + ": " + what + ": " + SystemErrorText(static_cast<DWORD>(status));
}

class OpenKey {
 public:
  OpenKey(const Place& place, REGSAM access, LONG& status) {
    status = RegCreateKeyExW(place.root, place.key, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key_,
                             nullptr);
    if (status != ERROR_SUCCESS) key_ = nullptr;
  }
  ~OpenKey() {
    if (key_) RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

bool ReadStoredPath(PathScope scope, StoredPath& path, std::string& error) {
  const Place place = PlaceOf(scope);
  path = StoredPath{};
  LONG status = ERROR_SUCCESS;
  const OpenKey key(place, KEY_QUERY_VALUE, status);
  if (!key.Get()) return error = Failure(place, "cannot be opened", status), false;
  // Asked for its size first, and again should it grow meanwhile: a
  // PATH has no length limit but the registry's.
  std::wstring value;
  DWORD type = REG_NONE;
  for (;;) {
    DWORD bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    status = RegQueryValueExW(key.Get(), L"Path", nullptr, &type,
                              value.empty() ? nullptr : reinterpret_cast<BYTE*>(value.data()), &bytes);
    if (status == ERROR_FILE_NOT_FOUND) return true;  // none yet
    if (status == ERROR_MORE_DATA || (status == ERROR_SUCCESS && value.empty() && bytes > 0)) {
      value.assign(bytes / sizeof(wchar_t) + 1, L'\0');
      continue;
    }
    if (status != ERROR_SUCCESS) return error = Failure(place, "cannot be read", status), false;
    value.resize(bytes / sizeof(wchar_t));
    break;
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ)
    return error = std::string("PATH in ") + place.name + ": not text (registry type " + std::to_string(type) +
                   "), left as it is",
           false;
  while (!value.empty() && value.back() == L'\0') value.pop_back();
  path.present = true;
  path.value = Utf8FromWide(value);
  path.expandable = type == REG_EXPAND_SZ;
  return true;
}

bool WriteStoredPath(PathScope scope, const StoredPath& path, std::string& error) {
  const Place place = PlaceOf(scope);
  LONG status = ERROR_SUCCESS;
  const OpenKey key(place, KEY_SET_VALUE, status);
  if (!key.Get()) return error = Failure(place, "cannot be opened", status), false;
  const std::wstring value = WideFromUtf8(path.value);
  status = RegSetValueExW(key.Get(), L"Path", 0, path.expandable ? REG_EXPAND_SZ : REG_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  if (status != ERROR_SUCCESS) return error = Failure(place, "cannot be written", status), false;
  // As the System Properties dialog does; a program that does not answer
  // within the time is not waited for.
  DWORD_PTR result = 0;
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                      SMTO_ABORTIFHUNG, 5000, &result);
  return true;
}

}  // namespace cfg
