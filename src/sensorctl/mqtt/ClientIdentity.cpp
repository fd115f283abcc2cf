#include "sensorctl/mqtt/ClientIdentity.h"

#include <cstdlib>
#include <utility>

#include "port/SmallFile.h"
#include "sensorctl/core/Expected.h"

namespace cfg::mqtt {
namespace {

constexpr std::size_t MaxPemBytes = 1 << 20;  // a certificate chain is a few kilobytes

// systemd's credential (LoadCredential=mqtt-key:FILE), when the service
// manager handed one in; empty otherwise, and for the unit's default of an
// empty line.
std::string KeyCredential() {
  const char* folder = std::getenv("CREDENTIALS_DIRECTORY");
  if (folder == nullptr || *folder == '\0') return {};
  const std::string path = std::string(folder) + "/mqtt-key";
  if (!PathExists(path)) return {};
  std::string bytes, cause;
  if (ReadSmallFile(path, MaxPemBytes, bytes, cause) == SmallFileRead::Read &&
      bytes.find_first_not_of(" \t\r\n") == std::string::npos)
    return {};
  return path;
}

core::Outcome Refused(std::string message) { return core::Outcome::Failure(core::WrongUsage, std::move(message)); }

// The file's text, or a failure saying why it cannot be one.
core::Expected<std::string> PemText(const std::string& option, const std::string& path, const char* what) {
  std::string text, cause;
  const std::string where = option + " " + path + ": ";
  switch (ReadSmallFile(path, MaxPemBytes, text, cause)) {
    case SmallFileRead::Read:
      break;
    case SmallFileRead::CannotRead:
      return Refused(where + "cannot be read: " + cause);
    case SmallFileRead::NotRegular:
      return Refused(where + "not a regular file");
    case SmallFileRead::TooLarge:
      return Refused(where + "larger than " + what + " can be");
  }
  if (text.find("-----BEGIN ") == std::string::npos)
    return Refused(where + "not " + what + " in PEM form (-----BEGIN ...)");
  return text;
}

// An encrypted PEM key: PKCS#8 ("ENCRYPTED PRIVATE KEY") or the older
// headers of OpenSSL's own forms ("Proc-Type: 4,ENCRYPTED").
bool HasPassphrase(const std::string& pem) {
  return pem.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string::npos ||
         pem.find("Proc-Type: 4,ENCRYPTED") != std::string::npos;
}

}  // namespace

core::Outcome CheckClientIdentity(MqttOptions& options, bool tls) {
  const std::string credential = options.keyfile.empty() && !options.certfile.empty() ? KeyCredential() : "";
  const std::string keyOption = credential.empty() ? "--mqtt-key" : "the systemd credential mqtt-key";
  if (!credential.empty()) options.keyfile = credential;
  if (options.certfile.empty() && options.keyfile.empty()) return {};
  if (!tls) return Refused("--mqtt-cert and --mqtt-key are for an mqtts:// broker, and --mqtt is " + options.url);
  if (options.certfile.empty()) return Refused("--mqtt-key needs --mqtt-cert: the certificate the key belongs to");
  if (options.keyfile.empty())
    return Refused("--mqtt-cert needs --mqtt-key (or the systemd credential mqtt-key): the certificate's private key");
  const core::Expected<std::string> cert = PemText("--mqtt-cert", options.certfile, "a certificate");
  if (!cert) return cert.Failure();
  if (cert->find("-----BEGIN CERTIFICATE-----") == std::string::npos)
    return Refused("--mqtt-cert " + options.certfile + ": no certificate in it (-----BEGIN CERTIFICATE-----)");
  const core::Expected<std::string> key = PemText(keyOption, options.keyfile, "a private key");
  if (!key) return key.Failure();
  if (HasPassphrase(*key))
    return Refused(keyOption + " " + options.keyfile +
                   ": the key is protected by a passphrase, which sensorctl cannot ask for; give it the key without "
                   "one (openssl pkey -in KEY -out PLAIN-KEY), readable by sensorctl alone");
  return {};
}

}  // namespace cfg::mqtt
