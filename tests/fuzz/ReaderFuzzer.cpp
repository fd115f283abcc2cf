// libFuzzer entry: an arbitrary byte stream, cut into arbitrary arrival
// chunks and interleaved with control events, through the real reader and
// actions; any broken rule or sanitizer report ends the run as a crash.
#include <cstddef>
#include <cstdint>

#include "FuzzSession.h"
#include "SessionScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const cfg::fuzz::SessionScript script = cfg::fuzz::DecodeSessionScript(data, size);
  cfg::fuzz::FuzzSession session(script);
  session.Run();
  return 0;
}
