#include "port/posix/PermissionHint.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace cfg {

std::string PermissionHint(const std::string& path, mode_t mode, const std::string& owner,
                           const std::string& group) {
  char octal[8];
  std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode & 07777));
  const std::string denied = path + ": permission denied";
  const std::string facts = "mode " + std::string(octal) + ", owner " + owner + ", group " + group;
  if ((mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP))
    return denied + "; the device belongs to group '" + group + "', which may read and write it (" +
           facts + "): the user may need to be in it (sudo usermod -aG " + group +
           " \"$USER\", then log in again)";
  return denied + "; only its owner '" + owner + "' may read and write it (" + facts +
         "): joining its group would not help; an administrator can give a group access with a "
         "udev rule (GROUP=\"dialout\", MODE=\"0660\") or with sudo chgrp dialout " + path +
         " && sudo chmod g+rw " + path;
}

namespace {

// The reentrant forms: program opens several ports at once, each in its own
// thread, and getpwuid and getgrgid hand out one shared entry.
template <typename Entry, typename Id, typename Lookup>
std::string NameOf(Id id, Lookup lookup, char* Entry::*name) {
  Entry entry {};
  Entry* found = nullptr;
  std::vector<char> buffer(1024);
  int result;
  while ((result = lookup(id, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  return result == 0 && found ? std::string(found->*name) : std::to_string(id);
}

}  // namespace

std::string PermissionHintFor(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return path + ": permission denied";
  return PermissionHint(path, info.st_mode, NameOf<passwd>(info.st_uid, ::getpwuid_r, &passwd::pw_name),
                        NameOf<group>(info.st_gid, ::getgrgid_r, &group::gr_name));
}

}  // namespace cfg
