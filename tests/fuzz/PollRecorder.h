#pragma once

// Sits between the link and the fake port and writes down every poll as the
// line saw it: how much was waiting when the reader looked, what the last
// response was at that moment, and each read with what it returned. The
// reader is the only caller of AvailableInput, so each call starts a poll.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fakes/FakeSerial.h"

namespace cfg::fuzz {

struct ReadRecord {
  std::int32_t asked = 0;
  std::vector<std::uint8_t> got;
};

struct PollRecord {
  std::int64_t time = 0;
  std::int32_t waiting = 0;
  std::string lastResponseBefore;
  std::vector<ReadRecord> reads;
};

struct PollLog {
  std::vector<PollRecord> polls;
  int readsOutsidePolls = 0;
  std::function<std::string()> lastResponse;  // set once the reader exists
};

class RecordingChannel : public SerialChannel {
 public:
  RecordingChannel(std::unique_ptr<SerialChannel> inner, PollLog& log, const test::VirtualClock& clock)
      : inner_(std::move(inner)), log_(log), clock_(clock) {}

  std::int32_t AvailableInput() override {
    PollRecord poll;
    poll.time = clock_.now;
    poll.waiting = inner_->AvailableInput();
    if (log_.lastResponse) poll.lastResponseBefore = log_.lastResponse();
    log_.polls.push_back(std::move(poll));
    return log_.polls.back().waiting;
  }

  std::int32_t Read(std::uint8_t* buffer, std::int32_t count) override {
    ReadRecord read;
    read.asked = count;
    const std::int32_t got = inner_->Read(buffer, count);
    if (got > 0) read.got.assign(buffer, buffer + got);
    if (log_.polls.empty())
      ++log_.readsOutsidePolls;
    else
      log_.polls.back().reads.push_back(std::move(read));
    return got;
  }

  std::int32_t Write(const std::uint8_t* bytes, std::int32_t count) override {
    return inner_->Write(bytes, count);
  }

 private:
  std::unique_ptr<SerialChannel> inner_;
  PollLog& log_;
  const test::VirtualClock& clock_;
};

class RecordingPorts : public SerialPorts {
 public:
  RecordingPorts(SerialPorts& inner, PollLog& log, const test::VirtualClock& clock)
      : inner_(inner), log_(log), clock_(clock) {}

  std::unique_ptr<SerialChannel> Open(const std::string& name,
                                      const LinkSettings& settings) override {
    auto channel = inner_.Open(name, settings);
    if (!channel) return nullptr;
    return std::make_unique<RecordingChannel>(std::move(channel), log_, clock_);
  }

 private:
  SerialPorts& inner_;
  PollLog& log_;
  const test::VirtualClock& clock_;
};

}  // namespace cfg::fuzz
