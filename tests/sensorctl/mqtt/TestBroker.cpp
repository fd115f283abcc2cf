/*
 * Runs a real Mosquitto for a test. The constructor writes a configuration into a temporary
 * directory, picks free loopback ports and returns only once the broker accepts connections there.
 * Launch works from the file and the ports the constructor left behind, so a Stop followed by a
 * Start comes back on the same ports and the same persistence directory. Errors in the constructor
 * go through Fail, since the destructor does not run for an object that was never finished.
 */
#include "TestBroker.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace cfg::mqtt::testing {
namespace {

// Binding to port 0 lets the kernel choose an unused port, and getsockname reads the choice back.
// The socket is closed before the return, so nothing holds the port until the broker binds it.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t size = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(fd);
    throw std::runtime_error("no free port");
  }
  close(fd);
  return ntohs(address.sin_port);
}

// Only a TCP connect, with no MQTT or TLS spoken, so it serves for both listeners.
bool Accepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

}  // namespace

TempDir::TempDir() {
  // mkdtemp replaces the six X in place, so it needs a writable string and not a literal.
  std::string pattern = (std::filesystem::temp_directory_path() / "sensorctl-mqtt-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code a file that cannot be removed does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

TestBroker::TestBroker(const Login* login, bool tls, Tls listener) {
  const std::string& dir = dir_.Path();
  if (login) {
    if (RunToEnd({MOSQUITTO_PASSWD, "-c", "-b", dir + "/passwd", login->user, login->password}) != 0) {
      Fail("mosquitto_passwd failed");
    }
  }
  if (tls && RunToEnd({"/bin/bash", MAKE_TEST_CERTS, dir}) != 0) Fail("the test certificates were not made");
  // Another program may take the port between the look and the bind: try a
  // few.
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = FreePort();
    tlsPort_ = tls ? FreePort() : 0;
    // Opening truncates the file, so the ports of a failed attempt do not stay in it.
    std::ofstream config(dir + "/mosquitto.conf");
    // Started as root, Mosquitto becomes user "mosquitto" unless told
    // otherwise, and then can read nothing in our directory.
    const passwd* self = getpwuid(getuid());
    config << "listener " << port_ << " 127.0.0.1\n"
           << "user " << (self ? self->pw_name : "root") << "\n"
           << "allow_anonymous " << (login ? "false" : "true") << "\n"
           << (login ? "password_file " + dir + "/passwd\n" : "")
           << "persistence true\n"
           << "persistence_location " << dir << "/\n"
           << "max_queued_messages 100000\n"
           << "log_type all\n";
    if (tls) {
      config << "listener " << tlsPort_ << " 127.0.0.1\n"
             << "cafile " << dir << "/ca.pem\n"
             << "certfile " << dir << (listener == Tls::ExpiredServerCertificate ? "/server-expired.pem\n"
                                                                                 : "/server.pem\n")
             << "keyfile " << dir << "/server.key\n"
             << (listener == Tls::ClientCertificates ? "require_certificate true\n" : "");
    }
    // The text must be on disk before Launch starts the process that reads it.
    config.close();
    if (Launch()) return;
  }
  Fail("the broker did not start:\n" + Log());
}

void TestBroker::Fail(const std::string& what) {
  process_.reset();  // the directory goes with dir_ as the constructor throws
  throw std::runtime_error(what);
}

TestBroker::~TestBroker() { Stop(); }

// Covers the latest process only: Launch replaces process_, and what an earlier one wrote goes
// with it.
std::string TestBroker::Log() const {
  return process_ ? process_->Errors() + process_->Output() : std::string();
}

bool TestBroker::Launch() {
  process_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{MOSQUITTO_BROKER, "-c", dir_.Path() + "/mosquitto.conf"}, dir_.Path());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    // Checked first in each round, so a broker that exits at once, say because its port was taken,
    // does not cost the full ten seconds.
    if (process_->Wait(std::chrono::milliseconds(0))) return false;
    if (Accepts(port_) && (tlsPort_ == 0 || Accepts(tlsPort_))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void TestBroker::Stop() {
  if (!process_) return;
  process_->Kill(SIGTERM);
  // SIGTERM lets the broker save its sessions; SIGKILL comes only after ten seconds without an
  // exit.
  if (!process_->Wait(std::chrono::seconds(10))) process_->Kill(SIGKILL);
  process_->Wait(std::chrono::seconds(5));
}

void TestBroker::Start() {
  if (!Launch()) throw std::runtime_error("the broker did not start again:\n" + Log());
}

}  // namespace cfg::mqtt::testing
