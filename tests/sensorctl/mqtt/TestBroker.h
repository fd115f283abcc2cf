#pragma once

#include <memory>
#include <string>

#include "ChildProcess.h"

namespace cfg::mqtt::testing {

// A directory that is removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// A Mosquitto broker of the test's own on 127.0.0.1 and a free port, in a
// directory of its own that goes with it. It keeps its sessions across a
// Stop and Start (persistence), so that a subscriber with a session of its
// own misses nothing while the broker is away.
class TestBroker {
 public:
  // What the TLS listener asks: a client certificate that CaFile() signed
  // (require_certificate), or nothing of the client while its own
  // certificate expired in 2020.
  enum class Tls { ServerCertificate, ClientCertificates, ExpiredServerCertificate };
  struct Login {
    std::string user;
    std::string password;
  };
  // With a login, anonymous clients are refused and only that one is let in.
  // With TLS, a second listener on another port takes mqtts:// with a
  // certificate for 127.0.0.1 that CaFile() signed and OtherCaFile() did not.
  explicit TestBroker(const Login* login = nullptr, bool tls = false, Tls listener = Tls::ServerCertificate);
  ~TestBroker();
  TestBroker(const TestBroker&) = delete;
  TestBroker& operator=(const TestBroker&) = delete;

  int Port() const { return port_; }
  std::string Url() const { return "mqtt://127.0.0.1:" + std::to_string(port_); }
  std::string TlsUrl() const { return "mqtts://127.0.0.1:" + std::to_string(tlsPort_); }
  std::string CaFile() const { return dir_.Path() + "/ca.pem"; }
  std::string OtherCaFile() const { return dir_.Path() + "/other-ca.pem"; }
  // A file of make-test-certs.sh: client.pem, client.key, other-client.pem, ...
  std::string File(const std::string& name) const { return dir_.Path() + "/" + name; }
  const std::string& Dir() const { return dir_.Path(); }
  std::string Log() const;

  // Stops it (SIGTERM, as a service manager does) and starts it again on
  // the same port.
  void Stop();
  void Start();

 private:
  bool Launch();
  [[noreturn]] void Fail(const std::string& what);

  TempDir dir_;  // first: it goes after the broker has
  int port_ = 0;
  int tlsPort_ = 0;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace cfg::mqtt::testing
