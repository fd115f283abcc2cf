#pragma once

#include <string>

#include "sensorctl/mqtt/SessionEvents.h"

namespace cfg::cli {

// The session's reports and failures in words, with the client library's
// texts for its codes. `where` is the broker as mqtt[s]://host:port.
class MosquittoReports {
 public:
  MosquittoReports(std::string where, std::string host, bool tls)
      : where_(std::move(where)), host_(std::move(host)), tls_(tls) {}

  std::string Line(const SessionReport& report) const;
  std::string Failure(const StartFailure& failure) const;
  std::string Describe(const LinkError& why) const;

 private:
  std::string where_;
  std::string host_;
  bool tls_;
};

}  // namespace cfg::cli
