#include "SessionScript.h"

#include <algorithm>
#include <iterator>

namespace cfg::fuzz {

namespace {

bool TakesAChoice(std::int32_t control) {
  return control == 3 || control == 6 || control == 7 || control == 15;
}

}  // namespace

SessionScript DecodeSessionScript(const std::uint8_t* data, std::size_t size) {
  SessionScript script;
  if (size == 0) return script;
  const std::size_t scriptLength = std::min<std::size_t>(data[0], size - 1);
  const std::uint8_t* op = data + 1;
  const std::uint8_t* const scriptEnd = op + scriptLength;
  script.line.assign(scriptEnd, data + size);

  std::size_t scheduled = 0;
  std::int64_t arrivalTime = 0;
  while (op < scriptEnd) {
    const std::uint8_t byte = *op++;
    const int value = byte & 0x3F;
    switch (byte >> 6) {
      case 0: {
        const std::size_t chunk =
            std::min<std::size_t>(static_cast<std::size_t>(value) + 1, script.line.size() - scheduled);
        if (chunk == 0) break;
        scheduled += chunk;
        script.arrivals.push_back({scheduled, arrivalTime});
        break;
      }
      case 1: arrivalTime += value; break;
      case 2: {
        HostStep step;
        step.idleMs = value;
        script.steps.push_back(step);
        break;
      }
      default: {
        HostStep step;
        step.kind = HostStep::Kind::ControlEvent;
        step.control = ScriptedControls[static_cast<std::size_t>(value) % std::size(ScriptedControls)];
        if (TakesAChoice(step.control) && op < scriptEnd) step.choice = *op++;
        script.steps.push_back(step);
        break;
      }
    }
  }
  if (scheduled < script.line.size()) script.arrivals.push_back({script.line.size(), arrivalTime});
  return script;
}

}  // namespace cfg::fuzz
