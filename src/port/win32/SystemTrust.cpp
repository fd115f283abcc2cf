// Windows keeps the CAs a user trusts in the "ROOT" certificate store, not
// in a folder OpenSSL knows: they are copied into an SSL context's store.
// crypt32.dll is loaded here, when an mqtts:// broker first needs it, not
// imported: its load costs every start of every command about 30 ms under
// Wine (docs/benchmarks.md), as Linux loads libmosquitto on demand.
#include <windows.h>
#include <wincrypt.h>

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "port/SystemTrust.h"

namespace cfg {

namespace {

class RootStoreTrust : public SystemTrust {
 public:
  explicit RootStoreTrust(SSL_CTX* context) : context_(context) {}
  ~RootStoreTrust() override { SSL_CTX_free(context_); }
  RootStoreTrust(const RootStoreTrust&) = delete;
  RootStoreTrust& operator=(const RootStoreTrust&) = delete;

  std::string Folder() const override { return {}; }
  void* SslContext() const override { return context_; }

  bool UseClientIdentity(const std::string& cert, const std::string& key, std::string& error) override {
    // Never a prompt on the console for a passphrase: a key with one is refused.
    SSL_CTX_set_default_passwd_cb(context_, [](char*, int, int, void*) { return 0; });
    if (SSL_CTX_use_certificate_chain_file(context_, cert.c_str()) != 1)
      return error = "--mqtt-cert " + cert + ": not a certificate in PEM form", false;
    if (SSL_CTX_use_PrivateKey_file(context_, key.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context_) != 1)
      return error = "--mqtt-key " + key + " is not the key of --mqtt-cert " + cert + ", or not a private key in PEM form",
             false;
    return true;
  }

 private:
  SSL_CTX* context_;
};

// The three calls of crypt32.dll this needs, from the library loaded once.
struct CertificateStoreCalls {
  decltype(&CertOpenSystemStoreW) open = nullptr;
  decltype(&CertEnumCertificatesInStore) next = nullptr;
  decltype(&CertCloseStore) close = nullptr;
};

const CertificateStoreCalls* StoreCalls() {
  static const CertificateStoreCalls calls = [] {
    CertificateStoreCalls found;
    if (HMODULE crypt32 = LoadLibraryW(L"crypt32.dll")) {
      found.open = reinterpret_cast<decltype(found.open)>(
          reinterpret_cast<void (*)()>(GetProcAddress(crypt32, "CertOpenSystemStoreW")));
      found.next = reinterpret_cast<decltype(found.next)>(
          reinterpret_cast<void (*)()>(GetProcAddress(crypt32, "CertEnumCertificatesInStore")));
      found.close = reinterpret_cast<decltype(found.close)>(
          reinterpret_cast<void (*)()>(GetProcAddress(crypt32, "CertCloseStore")));
    }
    return found;
  }();
  return calls.open && calls.next && calls.close ? &calls : nullptr;
}

// The peer's chain must end at a CA of the store, and its certificate name
// the host: an IP address as an IP address, a name by the usual rules.
bool CheckPeer(SSL_CTX* context, const std::string& host) {
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  if (SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1) return false;
  SSL_CTX_set_options(context, SSL_OP_NO_COMPRESSION);
  X509_VERIFY_PARAM* check = SSL_CTX_get0_param(context);
  if (X509_VERIFY_PARAM_set1_ip_asc(check, host.c_str()) == 1) return true;
  X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  return X509_VERIFY_PARAM_set1_host(check, host.c_str(), host.size()) == 1;
}

}  // namespace

std::unique_ptr<SystemTrust> OpenSystemTrust(const std::string& host, std::string& error) {
  const CertificateStoreCalls* calls = StoreCalls();
  if (!calls) {
    error = "crypt32.dll cannot be loaded (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  auto close = [calls](void* store) { calls->close(static_cast<HCERTSTORE>(store), 0); };
  std::unique_ptr<void, decltype(close)> store(calls->open(0, L"ROOT"), close);
  if (!store) {
    error = "the Windows certificate store ROOT cannot be opened (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (!context) {
    error = "no TLS context can be made";
    return nullptr;
  }
  auto trust = std::make_unique<RootStoreTrust>(context);
  if (!CheckPeer(context, host)) {
    error = "the broker's name " + host + " cannot be checked";
    return nullptr;
  }
  X509_STORE* certificates = SSL_CTX_get_cert_store(context);
  PCCERT_CONTEXT next = nullptr;
  while ((next = calls->next(static_cast<HCERTSTORE>(store.get()), next)) != nullptr) {
    const unsigned char* der = next->pbCertEncoded;
    // One that OpenSSL cannot read is left out; the rest still count.
    if (X509* certificate = d2i_X509(nullptr, &der, static_cast<long>(next->cbCertEncoded))) {
      X509_STORE_add_cert(certificates, certificate);  // a duplicate is no harm
      X509_free(certificate);
    }
  }
  return trust;
}

}  // namespace cfg
