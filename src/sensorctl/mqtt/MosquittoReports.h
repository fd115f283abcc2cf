#pragma once

#include <string>

#include "sensorctl/mqtt/SessionEvents.h"

namespace cfg::mqtt {

// The session's reports and failures in words, with the client library's
// texts for its codes. `where` is the broker as mqtt[s]://host:port.
class MosquittoReports {
 public:
  // `certfile` and `keyfile`: the client's certificate and key, if any.
  MosquittoReports(std::string where, std::string host, bool tls, std::string certfile, std::string keyfile)
      : where_(std::move(where)),
        host_(std::move(host)),
        tls_(tls),
        certfile_(std::move(certfile)),
        keyfile_(std::move(keyfile)) {}

  std::string Line(const SessionReport& report) const;
  std::string Failure(const StartFailure& failure) const;
  std::string Describe(const LinkError& why) const;

 private:
  std::string TlsWords(TlsProblem problem) const;
  // Why the first connection could not be made, with a hint where the cause may be hidden.
  std::string FirstFailure(const LinkError& why) const;

  std::string where_;
  std::string host_;
  bool tls_;
  std::string certfile_;
  std::string keyfile_;
};

}  // namespace cfg::mqtt
