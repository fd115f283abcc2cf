#include "sensorctl/mqtt/TlsDiagnosis.h"

#include "port/TlsVerifyResult.h"

namespace cfg::mqtt {
namespace {

bool Has(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

// libmosquitto 2.0's own lines, and OpenSSL's reasons in its error lines.
TlsProblem ProblemIn(const std::string& line, int verifyResult, bool passphraseAsked) {
  if (Has(line, "Unable to load client certificate")) return TlsProblem::CertificateUnreadable;
  if (Has(line, "Unable to load client key"))
    return passphraseAsked ? TlsProblem::KeyHasPassphrase : TlsProblem::KeyUnreadable;
  if (Has(line, "certificate/key are inconsistent") || Has(line, "key values mismatch"))
    return TlsProblem::KeyDoesNotMatch;
  if (Has(line, "host name verification failed")) return TlsProblem::PeerWrongHost;
  if (Has(line, "alert certificate required")) return TlsProblem::CertificateWanted;
  if (Has(line, "alert unknown ca") || Has(line, "alert bad certificate") ||
      Has(line, "alert certificate unknown") || Has(line, "alert certificate expired"))
    return TlsProblem::CertificateRefused;
  if (Has(line, "certificate verify failed")) {
    if (verifyResult == cfg::TlsCertificateExpired) return TlsProblem::PeerExpired;
    if (verifyResult == cfg::TlsCertificateNotYetValid) return TlsProblem::PeerNotYetValid;
    if (verifyResult == cfg::TlsHostMismatch || verifyResult == cfg::TlsAddressMismatch)
      return TlsProblem::PeerWrongHost;
    return TlsProblem::PeerUntrusted;
  }
  return TlsProblem::None;
}

}  // namespace

void TlsDiagnosis::Logged(const std::string& line, int verifyResult) {
  std::lock_guard<std::mutex> lock(mutex_);
  const TlsProblem problem = ProblemIn(line, verifyResult, passphraseAsked_);
  // The first cause stands: what follows it is its consequence (a host
  // that does not match makes the verification fail too). Only OpenSSL's
  // line after it says why a key would not load.
  const bool why = problem_ == TlsProblem::KeyUnreadable && problem == TlsProblem::KeyDoesNotMatch;
  if (problem != TlsProblem::None && (problem_ == TlsProblem::None || why)) problem_ = problem;
}

void TlsDiagnosis::PassphraseAsked() {
  std::lock_guard<std::mutex> lock(mutex_);
  passphraseAsked_ = true;
}

TlsProblem TlsDiagnosis::Problem() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return problem_;
}

void TlsDiagnosis::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  problem_ = TlsProblem::None;
  passphraseAsked_ = false;
}

}  // namespace cfg::mqtt
