#include "port/TlsVerifyResult.h"

#include <openssl/ssl.h>

namespace cfg {

int TlsVerifyResult(void* ssl) {
  if (!ssl) return -1;
  return static_cast<int>(SSL_get_verify_result(static_cast<const SSL*>(ssl)));
}

}  // namespace cfg
