#pragma once

#include <mutex>
#include <string>

#include "sensorctl/mqtt/SessionEvents.h"

namespace cfg::mqtt {

// Fed from the library's threads while a connection is made (its own lock;
// never the session's); read when the connection has failed.
class TlsDiagnosis {
 public:
  // A line of the library's log, with OpenSSL's verify result at that moment (-1: none).
  void Logged(const std::string& line, int verifyResult);
  // OpenSSL asked for the key's passphrase.
  void PassphraseAsked();
  TlsProblem Problem() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  TlsProblem problem_ = TlsProblem::None;
  bool passphraseAsked_ = false;
};

}  // namespace cfg::mqtt
