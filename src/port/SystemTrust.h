#pragma once

#include <memory>
#include <string>

namespace cfg {

// The CA certificates that a TLS client trusts when it is given no file of
// its own: the system's, as the user keeps them there.
class SystemTrust {
 public:
  virtual ~SystemTrust() = default;
  // A folder of CA certificates by hash, as OpenSSL looks them up (capath).
  virtual std::string Folder() const = 0;
  // An OpenSSL SSL_CTX* whose certificate store already holds the system's
  // CAs, for the client library to take its own reference to; null where
  // the folder is all there is.
  virtual void* SslContext() const = 0;
};

// POSIX: the system's CA folder (/etc/ssl/certs). Windows: every
// certificate of the "ROOT" system store (the trusted root authorities of
// the certificate manager) in an SSL context, and OpenSSL's default folder.
// Null with error set when the store cannot be read.
std::unique_ptr<SystemTrust> OpenSystemTrust(std::string& error);

}  // namespace cfg
