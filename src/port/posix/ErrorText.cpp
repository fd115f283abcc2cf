#include "port/ErrorText.h"

#include <cstring>

namespace cfg {

std::string ErrorText(int code) { return std::strerror(code); }

}  // namespace cfg
