#pragma once

#include <string>
#include <sys/types.h>

namespace cfg {

// What to say when a device cannot be opened for lack of permission, from
// its mode and the names of its owner and group: joining the group helps
// only when the group may read and write it; otherwise only the owner may
// open it, and an administrator has to give a group access.
std::string PermissionHint(const std::string& path, mode_t mode, const std::string& owner,
                           const std::string& group);

// The same for the device at path, with its mode, owner and group looked up.
std::string PermissionHintFor(const std::string& path);

}  // namespace cfg
