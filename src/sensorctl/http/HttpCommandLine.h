#pragma once

#include <string>

#include "sensorctl/core/Expected.h"

namespace CLI {
class App;
}

namespace cfg::http {

// Adds --http HOST:PORT and --metrics HOST:PORT to `monitor`: two names of
// one server, which serves the page, its API and /metrics. An address that
// does not parse is refused while parsing (exit code 2).
void AddHttpOptions(CLI::App& monitor, std::string& http, std::string& metrics);

// The one address that --http and --metrics give, or empty for none, with
// `option` naming the one it came from; a failure (WrongUsage) when both are
// given and name different addresses.
core::Expected<std::string> ServedAddress(const std::string& http, const std::string& metrics, std::string& option);

}  // namespace cfg::http
