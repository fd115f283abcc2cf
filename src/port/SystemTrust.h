#pragma once

#include <memory>
#include <string>

namespace cfg {

// The CA certificates that a TLS client trusts when it is given no file of
// its own: the system's, as the user keeps them there.
class SystemTrust {
 public:
  virtual ~SystemTrust() = default;
  // A folder of CA certificates by hash, as OpenSSL looks them up
  // (capath), for the client library to check the peer against; empty when
  // SslContext is given instead.
  virtual std::string Folder() const = 0;
  // An OpenSSL SSL_CTX* that checks the peer by itself: TLS 1.2 at least,
  // a chain to one of the system's CAs, and a certificate for the host. The
  // client library takes its own reference and must add nothing (libmosquitto
  // 2.0.11's own check fails with a context it did not make). Null where
  // the folder is all there is.
  virtual void* SslContext() const = 0;
  // Where SslContext is given: the client's certificate and key (PEM
  // files, the key without a passphrase) go into it, for a peer that asks
  // for them. False with `error` naming the file that cannot be used.
  virtual bool UseClientIdentity(const std::string& cert, const std::string& key, std::string& error) = 0;
};

// POSIX: the system's CA folder (/etc/ssl/certs). Windows: every
// certificate of the "ROOT" system store (the trusted root authorities of
// the certificate manager) in an SSL context that checks the peer against
// them and against `host` (a name, or an IP address). Null with error set
// when the store cannot be read.
std::unique_ptr<SystemTrust> OpenSystemTrust(const std::string& host, std::string& error);

}  // namespace cfg
