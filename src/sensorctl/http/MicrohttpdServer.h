#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sensorctl/core/Expected.h"
#include "sensorctl/http/HttpServer.h"
#include "sensorctl/http/MetricsAddress.h"

namespace cfg::http {

// The HTTP server on libmicrohttpd, listening on `address`; a failure
// (MetricsUnavailable) when the address does not resolve or cannot be
// listened on (in use, not this machine's), or the server does not start.
// `option` names the address in the message ("--http", "--metrics").
core::Expected<std::unique_ptr<HttpServer>> StartHttpServer(const MetricsAddress& address, const std::string& option,
                                                            std::function<HttpAnswer(const HttpRequest&)> answer);

}  // namespace cfg::http
