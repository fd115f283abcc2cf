#include "sensorctl/mqtt/ClientIdentity.h"

#include <cstdlib>

#include "port/SmallFile.h"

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

// The file's text, or false with `error` saying why it cannot be one.
bool PemText(const std::string& option, const std::string& path, const char* what, std::string& text,
             std::string& error) {
  std::string cause;
  const std::string where = option + " " + path + ": ";
  switch (ReadSmallFile(path, MaxPemBytes, text, cause)) {
    case SmallFileRead::Read:
      break;
    case SmallFileRead::CannotRead:
      return error = where + "cannot be read: " + cause, false;
    case SmallFileRead::NotRegular:
      return error = where + "not a regular file", false;
    case SmallFileRead::TooLarge:
      return error = where + "larger than " + what + " can be", false;
  }
  if (text.find("-----BEGIN ") == std::string::npos)
    return error = where + "not " + what + " in PEM form (-----BEGIN ...)", false;
  return true;
}

// An encrypted PEM key: PKCS#8 ("ENCRYPTED PRIVATE KEY") or the older
// headers of OpenSSL's own forms ("Proc-Type: 4,ENCRYPTED").
bool HasPassphrase(const std::string& pem) {
  return pem.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string::npos ||
         pem.find("Proc-Type: 4,ENCRYPTED") != std::string::npos;
}

}  // namespace

bool CheckClientIdentity(MqttOptions& options, bool tls, std::string& error) {
  const std::string credential = options.keyfile.empty() && !options.certfile.empty() ? KeyCredential() : "";
  const std::string keyOption = credential.empty() ? "--mqtt-key" : "the systemd credential mqtt-key";
  if (!credential.empty()) options.keyfile = credential;
  if (options.certfile.empty() && options.keyfile.empty()) return true;
  if (!tls) return error = "--mqtt-cert and --mqtt-key are for an mqtts:// broker, and --mqtt is " + options.url, false;
  if (options.certfile.empty()) return error = "--mqtt-key needs --mqtt-cert: the certificate the key belongs to", false;
  if (options.keyfile.empty())
    return error = "--mqtt-cert needs --mqtt-key (or the systemd credential mqtt-key): the certificate's private key",
           false;
  std::string text;
  if (!PemText("--mqtt-cert", options.certfile, "a certificate", text, error)) return false;
  if (text.find("-----BEGIN CERTIFICATE-----") == std::string::npos)
    return error = "--mqtt-cert " + options.certfile + ": no certificate in it (-----BEGIN CERTIFICATE-----)", false;
  if (!PemText(keyOption, options.keyfile, "a private key", text, error)) return false;
  if (HasPassphrase(text)) {
    error = keyOption + " " + options.keyfile +
            ": the key is protected by a passphrase, which sensorctl cannot ask for; give it the key without "
            "one (openssl pkey -in KEY -out PLAIN-KEY), readable by sensorctl alone";
    return false;
  }
  return true;
}

}  // namespace cfg::mqtt
