// One poll of each kind of response through the real reader and controller,
// next to a floor: copying the same number of bytes with memcpy, measured in
// the same run. tools/bench-reader.sh turns the figures into a table.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BenchPlatform.h"
#include "window/SensorSide.h"
#include "LeanDisplay.h"

namespace cfg::bench {
namespace {

struct ResponseCase {
  const char* name;
  std::string bytes;
  std::string lastResponse;  // what the poll must leave, so that a broken case is not timed
};

std::string LongTemperatureReport() {
  std::string text;
  while (text.size() < 3999) text += "+21.50 C;";
  text.resize(3999);
  return text;
}

const std::vector<ResponseCase>& Cases() {
  static const std::vector<ResponseCase> cases = {
      {"Linked", "&", "&"},
      {"Ack", "Y", "Y"},
      {"Nak", "N", "N"},
      {"UnknownLetter", "?", "?"},
      {"TemperatureReport13", "T+21.50 C;ok!", "+21.50 C;ok!"},
      {"DataReport14", "D4 15   +21.50", "4 15   +21.50"},
      {"Report4000", "T" + LongTemperatureReport(), LongTemperatureReport()},
  };
  return cases;
}

// The sensor side over the lean platform, with the module's port open.
struct ReaderRig {
  ReaderRig() : ports(line), system({ports, timer, display, boxes}, BenchControls) {
    system.link.Open("COM1", ModuleLinkSettings);
  }
  PreparedLine line;
  PreparedPorts ports;
  IdleTimer timer;
  LeanDisplay display;
  OkBoxes boxes;
  SensorSide system;
};

void Poll(benchmark::State& state, const ResponseCase* response) {
  ReaderRig rig;
  rig.line.Load(response->bytes);
  rig.system.controller.PollResponses();
  if (rig.line.Waiting() != 0 || rig.system.controller.LastResponse() != response->lastResponse) {
    state.SkipWithError("the poll did not take this response whole");
    return;
  }
  for (auto _ : state) {
    rig.line.Load(response->bytes);
    rig.system.controller.PollResponses();
  }
  benchmark::DoNotOptimize(rig.display.LogLines());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(response->bytes.size()));
  state.counters["bytes"] = static_cast<double>(response->bytes.size());
}

// The least any reader could do with these bytes: move them once.
void CopyFloor(benchmark::State& state, const ResponseCase* response) {
  const std::string& source = response->bytes;
  std::vector<std::uint8_t> target(source.size());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
  state.counters["bytes"] = static_cast<double>(source.size());
}

}  // namespace
}  // namespace cfg::bench

int main(int argc, char** argv) {
  using namespace cfg::bench;
  for (const ResponseCase& response : Cases()) {
    benchmark::RegisterBenchmark((std::string("poll/") + response.name).c_str(), Poll, &response);
    benchmark::RegisterBenchmark((std::string("copy/") + response.name).c_str(), CopyFloor, &response);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
