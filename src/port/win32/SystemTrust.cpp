// Windows keeps the CAs a user trusts in the "ROOT" certificate store, not
// in a folder OpenSSL knows: they are copied into an SSL context's store.
#include <windows.h>
#include <wincrypt.h>

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "port/SystemTrust.h"

namespace cfg {

namespace {

class RootStoreTrust : public SystemTrust {
 public:
  explicit RootStoreTrust(SSL_CTX* context) : context_(context) {}
  ~RootStoreTrust() override { SSL_CTX_free(context_); }
  RootStoreTrust(const RootStoreTrust&) = delete;
  RootStoreTrust& operator=(const RootStoreTrust&) = delete;

  // OpenSSL's own default, as any OpenSSL program on the machine would look there too.
  std::string Folder() const override { return X509_get_default_cert_dir(); }
  void* SslContext() const override { return context_; }

 private:
  SSL_CTX* context_;
};

struct StoreCloser {
  void operator()(void* store) const { CertCloseStore(static_cast<HCERTSTORE>(store), 0); }
};

}  // namespace

std::unique_ptr<SystemTrust> OpenSystemTrust(std::string& error) {
  std::unique_ptr<void, StoreCloser> store(CertOpenSystemStoreW(0, L"ROOT"));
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
  X509_STORE* certificates = SSL_CTX_get_cert_store(context);
  PCCERT_CONTEXT next = nullptr;
  while ((next = CertEnumCertificatesInStore(static_cast<HCERTSTORE>(store.get()), next)) != nullptr) {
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
