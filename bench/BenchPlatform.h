#pragma once

// Lean platform pieces for benchmarks: a line that hands out one prepared
// response per poll without copying it in first, and a timer and message
// boxes that do nothing. The test fakes record everything and keep the input
// in a map, which would cost more than the reader itself.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "window/MessageBoxes.h"
#include "window/Pause.h"
#include "protocol/SerialPorts.h"

namespace cfg::bench {

// What the module has sent and the reader has not yet taken.
class PreparedLine {
 public:
  void Load(const std::string& bytes) {
    data_ = reinterpret_cast<const std::uint8_t*>(bytes.data());
    size_ = static_cast<std::int32_t>(bytes.size());
    taken_ = 0;
  }
  std::int32_t Waiting() const { return size_ - taken_; }
  std::int32_t Read(std::uint8_t* buffer, std::int32_t count) {
    const std::int32_t n = std::min(count, Waiting());
    std::memcpy(buffer, data_ + taken_, static_cast<std::size_t>(n));
    taken_ += n;
    return n;
  }

 private:
  const std::uint8_t* data_ = nullptr;
  std::int32_t size_ = 0;
  std::int32_t taken_ = 0;
};

class PreparedChannel : public SerialChannel {
 public:
  explicit PreparedChannel(PreparedLine& line) : line_(line) {}
  std::int32_t AvailableInput() override { return line_.Waiting(); }
  std::int32_t Read(std::uint8_t* buffer, std::int32_t count) override {
    return line_.Read(buffer, count);
  }
  std::int32_t Write(const std::uint8_t*, std::int32_t count) override { return count; }

 private:
  PreparedLine& line_;
};

class PreparedPorts : public SerialPorts {
 public:
  explicit PreparedPorts(PreparedLine& line) : line_(line) {}
  std::unique_ptr<SerialChannel> Open(const std::string&, const LinkSettings&) override {
    return std::make_unique<PreparedChannel>(line_);
  }

 private:
  PreparedLine& line_;
};

class IdleTimer : public SystemTimer {
 public:
  void RaiseResolution() override {}
  void Sleep(int) override {}
};

class OkBoxes : public MessageBoxes {
 public:
  int ShowMessageBox(const std::string&, const std::string&, unsigned) override { return IdOk; }
};

}  // namespace cfg::bench
