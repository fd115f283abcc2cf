#include "port/SystemTrust.h"

namespace cfg {

namespace {

// OpenSSL finds the system's CAs in the folder, by the hash of their names.
class FolderTrust : public SystemTrust {
 public:
  std::string Folder() const override { return "/etc/ssl/certs"; }
  void* SslContext() const override { return nullptr; }
};

}  // namespace

std::unique_ptr<SystemTrust> OpenSystemTrust(std::string&) { return std::make_unique<FolderTrust>(); }

}  // namespace cfg
