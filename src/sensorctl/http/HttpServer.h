#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace cfg::http {

// A request as the gateway's site reads it: nothing in it can change the
// gateway, and only GET and HEAD reach a page.
struct HttpRequest {
  std::string method;                         // "GET", "HEAD", "POST", ...
  std::string path;                           // "/api/readings", without its query
  std::map<std::string, std::string> query;   // ?since=24h&points=800, decoded
  std::string host;                           // the Host header, or empty
};

struct HttpAnswer {
  unsigned status = 200;
  std::string type;                           // its Content-Type
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // beside the Content-Type
};

// An HTTP server on a thread of its own that answers every request with
// what `answer` gives at that moment (called on the server's thread, one
// request after the other). Stopped by its destructor.
class HttpServer {
 public:
  virtual ~HttpServer() = default;
  // Where it listens, without a path: http://127.0.0.1:8424.
  virtual std::string Url() const = 0;
};

}  // namespace cfg::http
