#include "sensorctl/program/ProgramRun.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "sensorctl/cli/Session.h"

namespace cfg::program {

namespace {

using SystemClock = std::chrono::system_clock;

// --expect: every port tries to open before any sends, and the run goes
// on only if enough of them opened.
class OpenGate {
 public:
  OpenGate(std::size_t ports, int expect) : ports_(ports), expect_(expect) {}

  // Tells that one port tried; true when it may go on. Waits for every
  // other port's try when there is a count to meet.
  bool Tried(bool opened) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++tried_;
    if (opened) ++opened_;
    if (expect_ <= 0) return true;
    if (tried_ == ports_) allTried_.notify_all();
    allTried_.wait(lock, [this] { return tried_ == ports_; });
    return static_cast<int>(opened_) >= expect_;
  }

  std::string Shortfall() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return "only " + std::to_string(opened_) + " of the " + std::to_string(ports_) +
           " ports opened, " + std::to_string(expect_) + " expected: nothing sent";
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable allTried_;
  const std::size_t ports_;
  const int expect_;
  std::size_t tried_ = 0;
  std::size_t opened_ = 0;
};

// One call into the view at a time, from whichever thread.
class SharedView {
 public:
  explicit SharedView(PassView& view) : view_(view) {}
  void StepStarted(std::size_t index, const std::string& step) {
    std::lock_guard<std::mutex> lock(mutex_);
    view_.StepStarted(index, step);
  }
  void Ended(std::size_t index, const PassRecord& record) {
    std::lock_guard<std::mutex> lock(mutex_);
    view_.Ended(index, record);
  }

 private:
  PassView& view_;
  std::mutex mutex_;
};

void RunPort(std::size_t index, const PortsToProgram& ports, const ProgramSettings& settings,
             OpenGate& gate, SharedView& view, PassRecord& record) {
  record.started = SystemClock::now();
  view.StepStarted(index, "open");
  core::Expected<cli::Session> session = cli::OpenLine(record.port, ports.scanFolder, ports.timing);
  const bool goOn = gate.Tried(session.Ok());
  if (!session) {
    record.pass.failedStep = "open";
    record.outcome = session.Failure();
  } else if (!goOn) {
    record.pass.failedStep = "expect";
    record.outcome = core::Outcome::Failure(core::PortUnavailable, gate.Shortfall());
  } else {
    record.port = session->port;  // the one auto found
    line::Exchanges exchanges = session->ExchangesOnLine();
    record.outcome = RunProgramSteps(exchanges, settings, record.pass,
                                     [&](const std::string& step) { view.StepStarted(index, step); });
  }
  if (session) session->line.reset();  // the port is free again before its end is told
  record.ended = SystemClock::now();
}

}  // namespace

std::vector<PassRecord> ProgramPorts(const PortsToProgram& given, const ProgramSettings& settings, int expect,
                                     PassView& view, const std::function<void(const PassRecord&)>& ended) {
  const std::vector<std::string>& ports = given.ports;
  std::vector<PassRecord> records(ports.size());
  OpenGate gate(ports.size(), expect);
  SharedView shared(view);
  std::mutex endedMutex;
  std::vector<std::thread> threads;
  threads.reserve(ports.size());
  for (std::size_t i = 0; i < ports.size(); ++i) {
    records[i].port = ports[i];
    // Each thread writes its own record alone; they are read once all are joined.
    threads.emplace_back([&, i] {
      RunPort(i, given, settings, gate, shared, records[i]);
      {
        std::lock_guard<std::mutex> lock(endedMutex);
        if (ended) ended(records[i]);
      }
      shared.Ended(i, records[i]);
    });
  }
  for (auto& thread : threads) thread.join();
  return records;
}

}  // namespace cfg::program
