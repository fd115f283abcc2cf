#include "port/posix/AdapterLatency.h"

#include "port/AdapterLatency.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace cfg {

namespace {

// The device's own name: what the links lead to, as the kernel names it.
std::string DeviceName(const std::string& port) {
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(port.c_str(), nullptr), &std::free);
  const std::string path = real ? std::string(real.get()) : port;
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The drivers take 1 to 255 ms.
constexpr int LongestTimerMs = 255;

}  // namespace

std::optional<int> AdapterLatencyMsIn(const std::string& sysfs, const std::string& port) {
  const std::string name = DeviceName(port);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  std::ifstream file(sysfs + "/bus/usb-serial/devices/" + name + "/latency_timer");
  std::string text;
  if (!file || !std::getline(file, text)) return std::nullopt;
  int ms = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
  if (error != std::errc() || end != text.data() + text.size() || ms < 0 || ms > LongestTimerMs)
    return std::nullopt;
  return ms;
}

std::optional<int> AdapterLatencyMs(const std::string& port) { return AdapterLatencyMsIn("/sys", port); }

}  // namespace cfg
