#include "port/NarrowPath.h"

namespace cfg {

std::string NarrowOpenablePath(const std::string& path) { return path; }

}  // namespace cfg
