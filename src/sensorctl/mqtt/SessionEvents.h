#pragma once

#include <cstddef>
#include <vector>

namespace cfg::cli {

// A failure as the client library gave it: its code, errno beside it, and
// the broker's CONNACK code of the last refused login (-1: none). The
// adapter turns it into words, outside the session's lock.
// The code of an attempt to connect that had no CONNACK in time (the
// library's own codes are all >= 0).
inline constexpr int NoAnswerInTime = -1;

struct LinkError {
  int code = 0;
  int error = 0;
  int refusal = -1;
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

}  // namespace cfg::cli
