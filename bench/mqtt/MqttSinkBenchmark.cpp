// Measures the MQTT sink against a running broker, each figure beside a
// floor taken in the same run:
//  - throughput: N readings delivered as fast as they come, until the
//    broker has acknowledged the last; the floor is libmosquitto alone
//    publishing the same payloads, QoS 1, with the same number in flight;
//  - load: readings at the serial line's rate for S seconds, and the
//    processor time of the whole process (both threads) as a fraction of a
//    core; the floor is the same paced loop with a sink that does nothing.
// Usage: mqtt_sink_benchmark PORT [READINGS] [SECONDS] [REPETITIONS]
#include <mosquitto.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ProcessTime.h"
#include "sensorctl/mqtt/MosquittoSink.h"
#include "sensorctl/mqtt/MqttOptions.h"
#include "sensorctl/mqtt/OpenMqttSink.h"
#include "sensorctl/formats/ReadingJson.h"

namespace {

using Clock = std::chrono::steady_clock;
using cfg::core::Reading;

// 115200 baud, 11 bits a byte (start, 8 data, 2 stop); a report of the
// simulator is about 10 bytes.
constexpr double kLineBytesPerSecond = 115200.0 / 11.0;
constexpr double kReportBytes = 10.0;
constexpr double kLineReadingsPerSecond = kLineBytesPerSecond / kReportBytes;

cfg::core::Reading SampleReading(int n) {
  cfg::core::Reading reading;
  reading.time = std::chrono::system_clock::now();
  const int tenths = 215 + n % 10;
  reading.temperature = cfg::Temperature{tenths / 10.0, std::to_string(tenths / 10) + "." + std::to_string(tenths % 10)};
  reading.raw = "T=+21." + std::to_string(5 + n % 5);
  return reading;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::unique_ptr<cfg::mqtt::MosquittoSink> OpenSink(int port, std::size_t bound) {
  cfg::mqtt::MqttOptions options;
  options.url = "mqtt://127.0.0.1:" + std::to_string(port);
  options.name = "bench";
  options.queueBound = bound;
  options.report = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  auto sink = cfg::mqtt::OpenMqttSink(options);
  if (!sink) {
    std::fprintf(stderr, "%s\n", sink.Failure().message.c_str());
    std::exit(1);
  }
  return std::unique_ptr<cfg::mqtt::MosquittoSink>(static_cast<cfg::mqtt::MosquittoSink*>(sink.Take().release()));
}

// Readings per second through the sink, to the broker's acknowledgement.
double SinkThroughput(int port, int count) {
  auto sink = OpenSink(port, static_cast<std::size_t>(count));
  std::vector<cfg::core::Reading> readings;
  for (int n = 0; n < count; ++n) readings.push_back(SampleReading(n));
  const auto start = Clock::now();
  for (const auto& reading : readings) sink->Deliver(reading);
  if (!sink->WaitUntilDelivered(std::chrono::seconds(120))) {
    std::fprintf(stderr, "not all acknowledged\n");
    std::exit(1);
  }
  return count / std::chrono::duration<double>(Clock::now() - start).count();
}

// The same payloads through libmosquitto alone: a publish for each
// acknowledgement, InFlightWindow in flight, nothing else.
struct BareClient {
  std::mutex mutex;
  std::condition_variable changed;
  int acknowledged = 0;
  bool connected = false;
};

double BareThroughput(int port, int count) {
  std::vector<std::string> payloads;
  for (int n = 0; n < count; ++n) payloads.push_back(cfg::formats::ReadingJson(SampleReading(n), false));
  BareClient state;
  mosquitto* client = mosquitto_new(nullptr, true, &state);
  mosquitto_max_inflight_messages_set(client, cfg::mqtt::MosquittoSink::InFlightWindow);
  mosquitto_connect_callback_set(client, [](mosquitto*, void* self, int) {
    auto* s = static_cast<BareClient*>(self);
    std::lock_guard<std::mutex> lock(s->mutex);
    s->connected = true;
    s->changed.notify_all();
  });
  mosquitto_publish_callback_set(client, [](mosquitto*, void* self, int) {
    auto* s = static_cast<BareClient*>(self);
    std::lock_guard<std::mutex> lock(s->mutex);
    ++s->acknowledged;
    s->changed.notify_all();
  });
  mosquitto_connect(client, "127.0.0.1", port, 30);
  mosquitto_loop_start(client);
  {
    std::unique_lock<std::mutex> lock(state.mutex);
    state.changed.wait(lock, [&] { return state.connected; });
  }
  const std::string topic = "sensorctl/bench-floor/temperature";
  const auto start = Clock::now();
  int sent = 0;
  {
    std::unique_lock<std::mutex> lock(state.mutex);
    while (state.acknowledged < count) {
      while (sent < count && sent - state.acknowledged < static_cast<int>(cfg::mqtt::MosquittoSink::InFlightWindow)) {
        const auto& payload = payloads[static_cast<std::size_t>(sent++)];
        mosquitto_publish(client, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1, true);
      }
      state.changed.wait(lock);
    }
  }
  const double rate = count / std::chrono::duration<double>(Clock::now() - start).count();
  mosquitto_disconnect(client);
  mosquitto_loop_stop(client, false);
  mosquitto_destroy(client);
  return rate;
}

// The JSON of a reading alone, which the sink makes in Deliver and the
// floor made before its clock started.
double JsonRate(int count) {
  std::vector<cfg::core::Reading> readings;
  for (int n = 0; n < count; ++n) readings.push_back(SampleReading(n));
  std::size_t bytes = 0;
  const auto start = Clock::now();
  for (const auto& reading : readings) bytes += cfg::formats::ReadingJson(reading, false).size();
  const double rate = count / std::chrono::duration<double>(Clock::now() - start).count();
  return bytes > 0 ? rate : 0;
}

class NullSink : public cfg::core::ReadingSink {
 public:
  void Deliver(const cfg::core::Reading& reading) override { last_ = reading.raw.size(); }
  std::size_t last_ = 0;
};

// Processor time per second of wall time while readings come at `rate`.
double CoreFraction(cfg::core::ReadingSink& sink, double rate, double seconds) {
  const auto period = std::chrono::duration<double>(1.0 / rate);
  const int count = static_cast<int>(rate * seconds);
  const double cpuStart = ProcessCpuSeconds();
  const auto start = Clock::now();
  for (int n = 0; n < count; ++n) {
    std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(period * n));
    sink.Deliver(SampleReading(n));
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  return (ProcessCpuSeconds() - cpuStart) / wall;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PORT [READINGS] [SECONDS] [REPETITIONS]\n", argv[0]);
    return 2;
  }
  const int port = std::atoi(argv[1]);
  const int count = argc > 2 ? std::atoi(argv[2]) : 100000;
  const double seconds = argc > 3 ? std::atof(argv[3]) : 10.0;
  const int repetitions = argc > 4 ? std::atoi(argv[4]) : 5;
  mosquitto_lib_init();

  std::vector<double> sink, bare, json;
  for (int r = 0; r < repetitions; ++r) {
    bare.push_back(BareThroughput(port, count));
    sink.push_back(SinkThroughput(port, count));
    json.push_back(JsonRate(count));
  }
  const double payload = static_cast<double>(cfg::formats::ReadingJson(SampleReading(0), false).size());
  std::printf("Throughput, %d readings (JSON payload %.0f bytes), QoS 1 to the broker's acknowledgement, "
              "median of %d:\n", count, payload, repetitions);
  std::printf("| what | readings/s | x floor | x line (%.0f readings/s) |\n", kLineReadingsPerSecond);
  std::printf("|---|---|---|---|\n");
  std::printf("| libmosquitto alone (floor) | %.0f | 1.00 | %.0f |\n", Median(bare), Median(bare) / kLineReadingsPerSecond);
  std::printf("| MQTT sink | %.0f | %.2f | %.0f |\n", Median(sink), Median(sink) / Median(bare),
              Median(sink) / kLineReadingsPerSecond);
  std::printf("| the JSON alone (no network) | %.0f | %.2f | %.0f |\n", Median(json), Median(json) / Median(bare),
              Median(json) / kLineReadingsPerSecond);
  std::printf("  (sink runs: ");
  for (double v : sink) std::printf("%.0f ", v);
  std::printf(")\n\n");

  NullSink nothing;
  const double floor = CoreFraction(nothing, kLineReadingsPerSecond, seconds);
  double load = 0;
  {
    auto mqtt = OpenSink(port, 10000);
    load = CoreFraction(*mqtt, kLineReadingsPerSecond, seconds);
    mqtt->WaitUntilDelivered(std::chrono::seconds(30));
  }
  std::printf("Processor time at the line's rate (%.0f readings/s for %.0f s), whole process, both threads:\n",
              kLineReadingsPerSecond, seconds);
  std::printf("| what | fraction of a core |\n|---|---|\n");
  std::printf("| paced loop, sink that does nothing (floor) | %.4f |\n", floor);
  std::printf("| paced loop, MQTT sink | %.4f |\n", load);
  std::printf("| MQTT sink alone (difference) | %.4f |\n", load - floor);
  return 0;
}
