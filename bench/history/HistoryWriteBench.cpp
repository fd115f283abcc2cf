// monitor --history's write of a reading, through HistoryStore as the
// monitor hands it one: N readings a second apart into FILE (made new),
// each committed on its own. Prints the time a reading took.
// Usage: history_write_bench FILE N
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sensorctl/history/HistoryStore.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: history_write_bench FILE N\n");
    return 2;
  }
  const std::string path = argv[1];
  const long count = std::atol(argv[2]);
  auto opened = cfg::history::HistoryStore::Open(path, {}, 0, [](const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
  });
  if (!opened) {
    std::fprintf(stderr, "%s\n", opened.Failure().message.c_str());
    return 1;
  }
  const auto store = opened.Take();
  store->PortOpened("bench");
  const auto first = std::chrono::system_clock::now() - std::chrono::seconds(count);
  cfg::core::Reading reading;
  char decimal[16];
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < count; ++i) {
    const long centi = 2000 + (i * 7919) % 600;  // 20.00 to 25.99, as a sensor writes it
    std::snprintf(decimal, sizeof decimal, "%ld.%02ld", centi / 100, centi % 100);
    reading.time = first + std::chrono::seconds(i);
    reading.temperature = cfg::Temperature{0, decimal};
    reading.raw = std::string("+") + decimal + " C";
    store->Deliver(reading);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (store->Waiting() != 0) {
    std::fprintf(stderr, "%zu readings not written\n", store->Waiting());
    return 1;
  }
  std::printf("store: %ld readings, %.2f us a reading\n", count, seconds * 1e6 / count);
  return 0;
}
