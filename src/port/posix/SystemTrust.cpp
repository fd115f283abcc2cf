#include "port/SystemTrust.h"

namespace cfg {

namespace {

// OpenSSL finds the system's CAs in the folder, by the hash of their names;
// the client library checks the peer's chain and name.
class FolderTrust : public SystemTrust {
 public:
  std::string Folder() const override { return "/etc/ssl/certs"; }
  void* SslContext() const override { return nullptr; }
  // No context: the client library loads the files itself.
  bool UseClientIdentity(const std::string&, const std::string&, std::string&) override { return true; }
};

}  // namespace

std::unique_ptr<SystemTrust> OpenSystemTrust(const std::string&, std::string&) { return std::make_unique<FolderTrust>(); }

}  // namespace cfg
