#pragma once

namespace cfg {

// OpenSSL's verdict on the peer's certificate of a TLS connection (an
// SSL*, as a client library hands it out): X509_V_OK (0), or the
// X509_V_ERR_* code of the check that failed; -1 when it cannot be asked.
int TlsVerifyResult(void* ssl);

// The codes a TLS client tells its user apart.
inline constexpr int TlsCertificateNotYetValid = 9;  // X509_V_ERR_CERT_NOT_YET_VALID
inline constexpr int TlsCertificateExpired = 10;     // X509_V_ERR_CERT_HAS_EXPIRED
inline constexpr int TlsHostMismatch = 62;           // X509_V_ERR_HOSTNAME_MISMATCH
inline constexpr int TlsAddressMismatch = 64;        // X509_V_ERR_IP_ADDRESS_MISMATCH

}  // namespace cfg
