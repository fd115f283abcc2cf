/*
 * Turns session reports and start failures into the lines a user reads. Both lead to a shared
 * description of a link error, which prefers a diagnosed TLS problem, then words of its own for
 * known codes, and last the library's text. A failed first connection passes through an extra step
 * that adds hints, since a wrong port or a missing client certificate often shows only as a
 * connection that ended. The object holds nothing but fixed connection details, so its methods
 * depend only on these and their arguments.
 */
#include "sensorctl/mqtt/MosquittoReports.h"

#include <mosquitto.h>

#include <cerrno>

#include "port/ErrorText.h"
#include "sensorctl/mqtt/ClientIdentity.h"

namespace cfg::mqtt {
namespace {

std::string Plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// MQTT 3.1.1's CONNACK codes are below 128, MQTT 5's reason codes from 128.
std::string Refusal(int code) {
  // Codes 4 and 134 mean a bad user name or password, 5 and 135 not authorised, in MQTT 3.1.1 and
  // MQTT 5 respectively, so these four get the login hint.
  std::string text = code >= 128 ? mosquitto_reason_string(code) : mosquitto_connack_string(code);
  if (code == 4 || code == 5 || code == 134 || code == 135) text += " (check --mqtt-user and the password)";
  return text;
}

}  // namespace

std::string MosquittoReports::Line(const SessionReport& r) const {
  // There is no default case, so a compiler that checks enum switches can point out a kind without
  // words; such a kind would give an empty line.
  switch (r.kind) {
    case SessionReport::Kind::Dropped:
      return "MQTT: " + Plural(r.held, "reading", "readings") + " held for " + where_ + " (the bound): dropped the " +
             Plural(r.count, "oldest reading", "oldest readings") + ", " + std::to_string(r.total) +
             " since the broker was last reachable";
    case SessionReport::Kind::Reconnected:
      // With count 1 and held 3 this reads "1 reading was dropped meanwhile, 3 held readings
      // follow".
      return "MQTT: reconnected to " + where_ + "; " + Plural(r.count, "reading was", "readings were") +
             " dropped meanwhile, " + Plural(r.held, "held reading follows", "held readings follow");
    case SessionReport::Kind::Lost:
      return "MQTT: lost the connection to " + where_ + " (" + Describe(r.why) + "); readings are kept (" +
             std::to_string(r.held) + " now, at most " + std::to_string(r.bound) +
             ") and the connection retried, next in " + std::to_string(r.delay) + " s";
    case SessionReport::Kind::CannotReconnect:
      return "MQTT: cannot reconnect to " + where_ + " (" + Describe(r.why) + "); next attempt in " +
             std::to_string(r.delay) + " s, " + std::to_string(r.held) + " readings held";
    case SessionReport::Kind::NotDelivered:
      return "MQTT: " + Plural(r.held, "reading was", "readings were") + " not delivered to " + where_ +
             " before closing";
    case SessionReport::Kind::PublishFailed:
      // The code goes straight to the library's text, because the hints in Describe are about
      // connections, not about a single publish.
      return "MQTT: a reading cannot be published (" + std::string(mosquitto_strerror(r.why.code)) +
             ") and is dropped";
  }
  return {};
}

std::string MosquittoReports::Failure(const StartFailure& f) const {
  switch (f.kind) {
    case StartFailure::Kind::None:
      break;
    case StartFailure::Kind::NoAnswer:
      return "MQTT: no answer from the broker at " + where_ + " within " +
             std::to_string(f.timeoutMs / 1000.0).substr(0, 4) + " s";
    case StartFailure::Kind::Refused:
      return "MQTT: the broker at " + where_ + " refused the connection: " + Refusal(f.why.refusal);
    case StartFailure::Kind::CannotConnect:
      // Only the first connection gets the added hints; Lost and CannotReconnect use Describe
      // alone, as the broker had already been reached with these settings.
      return "MQTT: cannot connect to " + where_ + ": " + FirstFailure(f.why);
  }
  return {};
}

// Adds a hint only if the connection ended without a known TLS problem. For example,
// MOSQ_ERR_ERRNO with EPROTO counts as ended over TLS and gets the client certificate hint;
// without TLS the same error goes to Describe unchanged.
std::string MosquittoReports::FirstFailure(const LinkError& why) const {
  // libmosquitto says EPROTO for any failed TLS read, a reset among them.
  const bool ended = why.code == MOSQ_ERR_CONN_LOST ||
                     (why.code == MOSQ_ERR_ERRNO && (why.error == ECONNRESET || (tls_ && why.error == EPROTO)));
  // A problem the diagnosis has identified is certain, so it must win over the guesses below.
  if (!ended || why.tls != TlsProblem::None) return Describe(why);
  // A broker that refuses the client's certificate under TLS 1.3 does so
  // after the handshake, and its alert may be lost in the reset.
  if (tls_)
    return Describe(why) + " (the broker ended the connection after the TLS handshake: does it want a client "
                           "certificate, --mqtt-cert and --mqtt-key, or not accept the one given?)";
  // Where the library connects without waiting (Windows), a refused
  // connection shows only as one that ended before any answer.
  if (why.code == MOSQ_ERR_CONN_LOST)
    return "the connection ended before the broker answered (is a broker listening there? does the port want "
           "mqtts://?)";
  return Describe(why);
}

std::string MosquittoReports::Describe(const LinkError& why) const {
  // Checked before the code, which for many different TLS failures is the same and would hide the
  // precise cause.
  if (why.tls != TlsProblem::None) return TlsWords(why.tls);
  switch (why.code) {
    // This code is not the library's: the sink makes it when a reconnect attempt is overdue, so
    // mosquitto_strerror would have no words for it.
    case NoAnswerInTime:
      return "no answer from the broker in time";
    case MOSQ_ERR_ERRNO:
      return cfg::ErrorText(why.error);
    case MOSQ_ERR_EAI:
      return "the host name cannot be resolved";
    case MOSQ_ERR_CONN_LOST:
      return tls_ ? "the connection was lost" : "the connection was lost (does the port want mqtts://?)";
    case MOSQ_ERR_TLS:
      return "TLS failed: the broker's certificate is not signed by a trusted CA (--mqtt-cafile) or not for " +
             host_ + ", or the port does not speak TLS";
    case MOSQ_ERR_AUTH:
    // A refusal below 0 means that no CONNACK code is known, as in the errors the sink builds with
    // -1; the library's text for the error is used then.
    case MOSQ_ERR_CONN_REFUSED:
      if (why.refusal >= 0) return "refused: " + Refusal(why.refusal);
      break;
    default:
      break;
  }
  return mosquitto_strerror(why.code);
}

// None gives an empty string, so callers have to test for it first, as Describe does.
std::string MosquittoReports::TlsWords(TlsProblem problem) const {
  const std::string broker = "TLS failed: the broker's certificate ";
  switch (problem) {
    case TlsProblem::None:
      break;
    case TlsProblem::PeerUntrusted:
      return broker + "is not signed by a trusted CA (--mqtt-cafile)";
    case TlsProblem::PeerExpired:
      return broker + "has expired (or this computer's clock is wrong)";
    case TlsProblem::PeerNotYetValid:
      return broker + "is not valid yet (or this computer's clock is wrong)";
    case TlsProblem::PeerWrongHost:
      return broker + "is not for " + host_;
    case TlsProblem::CertificateWanted:
      return "TLS failed: the broker wants a client certificate (--mqtt-cert and --mqtt-key)";
    case TlsProblem::CertificateRefused:
      // An empty certfile_ means that no certificate was configured, so the broker's refusal is
      // explained by its absence, not by its signer or age.
      return "TLS failed: the broker does not accept the client certificate " +
             (certfile_.empty() ? std::string("(none was given: --mqtt-cert and --mqtt-key)")
                                : "--mqtt-cert " + certfile_ + " (signed by a CA it does not trust, or expired)");
    case TlsProblem::CertificateUnreadable:
      return "--mqtt-cert " + certfile_ + ": not a certificate in PEM form";
    case TlsProblem::KeyUnreadable:
      return "--mqtt-key " + keyfile_ + ": not a private key in PEM form";
    case TlsProblem::KeyHasPassphrase:
      return "--mqtt-key " + keyfile_ + PassphraseAdvice;
    case TlsProblem::KeyDoesNotMatch:
      return "--mqtt-key " + keyfile_ + " is not the key of --mqtt-cert " + certfile_;
  }
  return {};
}

}  // namespace cfg::mqtt
