// libssl is the client library's (libmosquitto loads it): asked for its
// function when first needed rather than linked, so that sensorctl's start
// does not pay for it (port/OnDemandLibrary.h).
#include "port/TlsVerifyResult.h"

#include "port/OnDemandLibrary.h"

namespace cfg {

int TlsVerifyResult(void* ssl) {
  using VerifyResult = long (*)(const void*);
  static void* const library = LoadOnDemand("libssl.so.3", "TLS");
  static const auto real = reinterpret_cast<VerifyResult>(SymbolOnDemand(library, "SSL_get_verify_result"));
  if (!real || !ssl) return -1;
  return static_cast<int>(real(ssl));
}

}  // namespace cfg
