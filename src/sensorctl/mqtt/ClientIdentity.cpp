#include "sensorctl/mqtt/ClientIdentity.h"

#include <optional>
#include <utility>

#include "port/SmallFile.h"
#include "sensorctl/core/Expected.h"
#include "sensorctl/mqtt/CredentialPath.h"

namespace cfg::mqtt {
namespace {

constexpr std::size_t MaxPemBytes = 1 << 20;  // a certificate chain is a few kilobytes
const std::string CredentialOption = "the systemd credential mqtt-key";

// The file's text, or a failure saying why it cannot be read.
core::Expected<std::string> FileText(const std::string& where, const std::string& path, const char* what) {
  std::string text, cause;
  switch (ReadSmallFile(path, MaxPemBytes, text, cause)) {
    case SmallFileRead::Read:
      break;
    case SmallFileRead::CannotRead:
      return core::UsageFailure(where + "cannot be read: " + cause);
    case SmallFileRead::NotRegular:
      return core::UsageFailure(where + "not a regular file");
    case SmallFileRead::TooLarge:
      return core::UsageFailure(where + "larger than " + what + " can be");
  }
  return text;
}

// The text read, or a failure saying why it cannot be one.
core::Expected<std::string> InPemForm(const std::string& where, core::Expected<std::string> text, const char* what) {
  if (text && text->find("-----BEGIN ") == std::string::npos)
    return core::UsageFailure(where + "not " + what + " in PEM form (-----BEGIN ...)");
  return text;
}

core::Expected<std::string> PemText(const std::string& option, const std::string& path, const char* what) {
  const std::string where = option + " " + path + ": ";
  return InPemForm(where, FileText(where, path, what), what);
}

// systemd's credential (LoadCredential=mqtt-key:FILE), read once, when the
// service manager handed one in; none otherwise, and for the unit's default
// of an empty line.
struct KeyCredential {
  std::string path;
  core::Expected<std::string> text;
};

std::optional<KeyCredential> ReadKeyCredential() {
  const std::string path = CredentialPath("mqtt-key");
  if (path.empty()) return std::nullopt;
  core::Expected<std::string> text = FileText(CredentialOption + " " + path + ": ", path, "a private key");
  if (text && text->find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
  return KeyCredential{path, std::move(text)};
}

// An encrypted PEM key: PKCS#8 ("ENCRYPTED PRIVATE KEY") or the older
// headers of OpenSSL's own forms ("Proc-Type: 4,ENCRYPTED").
bool HasPassphrase(const std::string& pem) {
  return pem.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string::npos ||
         pem.find("Proc-Type: 4,ENCRYPTED") != std::string::npos;
}

}  // namespace

core::Outcome CheckClientIdentity(MqttOptions& options, bool tls) {
  std::optional<KeyCredential> credential;
  if (options.keyfile.empty() && !options.certfile.empty()) credential = ReadKeyCredential();
  const std::string keyOption = credential ? CredentialOption : std::string("--mqtt-key");
  if (credential) options.keyfile = credential->path;
  if (options.certfile.empty() && options.keyfile.empty()) return {};
  if (!tls)
    return core::UsageFailure("--mqtt-cert and --mqtt-key are for an mqtts:// broker, and --mqtt is " + options.url);
  if (options.certfile.empty())
    return core::UsageFailure("--mqtt-key needs --mqtt-cert: the certificate the key belongs to");
  if (options.keyfile.empty())
    return core::UsageFailure(
        "--mqtt-cert needs --mqtt-key (or the systemd credential mqtt-key): the certificate's private key");
  const core::Expected<std::string> cert = PemText("--mqtt-cert", options.certfile, "a certificate");
  if (!cert) return cert.Failure();
  if (cert->find("-----BEGIN CERTIFICATE-----") == std::string::npos)
    return core::UsageFailure("--mqtt-cert " + options.certfile +
                              ": no certificate in it (-----BEGIN CERTIFICATE-----)");
  const core::Expected<std::string> key =
      credential ? InPemForm(keyOption + " " + options.keyfile + ": ", std::move(credential->text), "a private key")
                 : PemText(keyOption, options.keyfile, "a private key");
  if (!key) return key.Failure();
  if (HasPassphrase(*key)) return core::UsageFailure(keyOption + " " + options.keyfile + PassphraseAdvice);
  return {};
}

}  // namespace cfg::mqtt
