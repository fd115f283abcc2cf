#include "port/posix/PermissionHint.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <cstdio>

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

std::string PermissionHintFor(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return path + ": permission denied";
  const passwd* user = ::getpwuid(info.st_uid);
  const group* g = ::getgrgid(info.st_gid);
  return PermissionHint(path, info.st_mode, user ? user->pw_name : std::to_string(info.st_uid),
                        g ? g->gr_name : std::to_string(info.st_gid));
}

}  // namespace cfg
