#pragma once

#include <cstddef>
#include <vector>

namespace cfg::mqtt {

// Why a TLS connection failed, as far as the client library's log lines and
// OpenSSL's verdict on the broker's certificate tell it: the library itself
// gives one code (MOSQ_ERR_TLS, or a lost connection) for all of these.
enum class TlsProblem {
  None,
  PeerUntrusted,             // the broker's certificate chains to no trusted CA
  PeerExpired,               // ...has expired
  PeerNotYetValid,           // ...is not valid yet
  PeerWrongHost,             // ...is not for the host in --mqtt
  CertificateWanted,         // the broker wants a client certificate and got none
  CertificateRefused,        // the broker did not accept the client certificate
  CertificateUnreadable,     // --mqtt-cert is not a PEM certificate
  KeyUnreadable,             // --mqtt-key is not a PEM private key
  KeyHasPassphrase,          // --mqtt-key is encrypted
  KeyDoesNotMatch,           // --mqtt-key is not the key of --mqtt-cert
};

// The code of an attempt to connect that had no CONNACK in time (the
// library's own codes are all >= 0).
inline constexpr int NoAnswerInTime = -1;

// A failure as the client library gave it: its code, errno beside it, the
// broker's CONNACK code of the last refused login (-1: none), and what its
// log said of TLS. The adapter turns it into words, outside the session's
// lock.
struct LinkError {
  int code = 0;
  int error = 0;
  int refusal = -1;
  TlsProblem tls = TlsProblem::None;
};

// What the session has to say about the connection and the queue, as
// values; MosquittoReports.h writes them as the lines people read.
struct SessionReport {
  enum class Kind {
    Dropped,          // the bound reached: `count` dropped now, `total` since the broker was last reachable
    Reconnected,      // `count` dropped meanwhile, `held` follow
    Lost,             // the connection went (`why`); next attempt in `delay` s
    CannotReconnect,  // an attempt failed (`why`); next in `delay` s
    NotDelivered,     // at close, `held` never acknowledged
    PublishFailed,    // a reading refused by the library (`why.code`), dropped
  };
  Kind kind;
  std::size_t held = 0;
  std::size_t count = 0;
  std::size_t total = 0;
  std::size_t bound = 0;
  int delay = 0;
  LinkError why{};
};
using SessionReports = std::vector<SessionReport>;

// Why the first connection failed.
struct StartFailure {
  enum class Kind {
    None,
    NoAnswer,       // nothing within `timeoutMs`
    Refused,        // the broker refused the login (`why.refusal`)
    CannotConnect,  // the library failed (`why`)
  };
  Kind kind = Kind::None;
  LinkError why{};
  int timeoutMs = 0;
};

}  // namespace cfg::mqtt
