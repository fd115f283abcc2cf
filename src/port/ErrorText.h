#pragma once

#include <string>

namespace cfg {

// The system's words for an error number as the C library or the sockets
// report it (errno; on Windows also WSAGetLastError's codes, which a
// library there hands on as errno), the same words on both systems where
// the cause is the same ("Connection refused", "Address already in use").
std::string ErrorText(int code);

}  // namespace cfg
