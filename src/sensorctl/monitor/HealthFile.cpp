/*
 * Keeps a three-line status file that tells another process whether the monitor works, and judges
 * such a file. Port events, readings and loop ticks change shared state; Update derives the
 * verdict from it and decides whether to write. Both sides depend on one layout: Contents writes
 * verdict, description and time stamp, and JudgeHealthFile reads them in that order. Start comes
 * before the events, since it sets the write time from which the heartbeat counts.
 */
#include "sensorctl/monitor/HealthFile.h"

#include <cstdio>
#include <sstream>

#include "port/ReportFiles.h"
#include "sensorctl/monitor/SilenceWatch.h"

namespace cfg::monitor {

namespace {

long long WholeSeconds(HealthFile::Clock::duration d) {
  return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

// One line, whatever the system's words held.
std::string OneLine(std::string text) {
  // A line break in the reason would push the time stamp off the third line, and the reader would
  // then reject the file.
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

// The file replaced whole, as ReportFiles does it.
core::Outcome Replaced(const std::string& path, const std::string& contents) {
  std::string error;
  if (ReplaceWholeFile(path, contents, error)) return {};
  return core::Outcome::Failure(core::OutputFailed, error);
}

}  // namespace

core::Expected<std::unique_ptr<HealthFile>> HealthFile::Create(const std::string& path, int expectPeriodSeconds,
                                                               Say say) {
  auto file = std::make_unique<HealthFile>(
      expectPeriodSeconds, [path](const std::string& contents) { return Replaced(path, contents); },
      [path] { std::remove(path.c_str()); }, std::move(say));
  if (const core::Outcome started = file->Start(); !started.Ok())
    return core::Outcome::Failure(core::WrongUsage, "--health-file " + path + ": " + started.message);
  return file;
}

HealthFile::HealthFile(int expectPeriodSeconds, Write write, Remove remove, Say say,
                       std::function<Clock::time_point()> now, std::function<WallClock::time_point()> wallNow)
    : periodSeconds_(expectPeriodSeconds),
      write_(std::move(write)),
      remove_(std::move(remove)),
      say_(std::move(say)),
      now_(std::move(now)),
      wallNow_(std::move(wallNow)) {}

// Writes at once, so a path that cannot be written fails here and Create reports WrongUsage
// instead of returning a file object.
core::Outcome HealthFile::Start() {
  healthy_ = true;
  written_ = now_();
  return write_(Contents(true, "starting"));
}

// The stamp uses the wall clock, since a steady clock's value means nothing to another process;
// durations are measured with now_ instead.
std::string HealthFile::Contents(bool healthy, const std::string& what) const {
  const long long at = std::chrono::duration_cast<std::chrono::seconds>(wallNow_().time_since_epoch()).count();
  return std::string(healthy ? "healthy" : "unhealthy") + "\n" + what + "\nwritten " + std::to_string(at) + "\n";
}

void HealthFile::PortOpened(const std::string& port) {
  port_ = port;
  open_ = true;
  away_ = false;
  // Silence is counted from the opening, so with a period set, a port that never sends still turns
  // unhealthy.
  quietSince_ = now_();
  Update(true);
}

void HealthFile::PortWaiting(const std::string& port, const std::string& reason) {
  port_ = port;
  // Away since the first notice: a changed reason is no new absence.
  if (!away_) awaySince_ = now_();
  open_ = false;
  away_ = true;
  reason_ = OneLine(reason);
  Update(true);
}

void HealthFile::ReadingReceived(const core::Reading&) {
  quietSince_ = now_();
  Update(false);
}

void HealthFile::LoopAlive() { Update(false); }

HealthFile::~HealthFile() { remove_(); }

void HealthFile::Update(bool force) {
  const auto now = now_();
  bool healthy = true;
  std::string what = "starting";
  if (away_) {
    const auto away = now - awaySince_;
    healthy = away < PortAwayLimit;
    what = "port " + port_ + " away for " + std::to_string(WholeSeconds(away)) + " s: " + reason_;
  } else if (open_) {
    what = "port " + port_ + " open";
    const auto quiet = now - quietSince_;
    // With a period of 60 s and the three periods the message speaks of, 179 s of quiet is still
    // healthy and 180 s is not. A period of 0 turns the check off.
    if (periodSeconds_ > 0 && quiet >= std::chrono::seconds(SilenceWatch::PeriodsOfSilence * periodSeconds_)) {
      healthy = false;
      what = "no reading from " + port_ + " for " + std::to_string(WholeSeconds(quiet)) +
             " s, three sending periods of " + std::to_string(periodSeconds_) + " s (--expect-period)";
    }
  }
  const bool due = now - written_ >= std::chrono::seconds(HeartbeatSeconds);
  // Unforced calls write only when the verdict flips or the heartbeat is due, so frequent readings
  // do not each rewrite the file.
  if (!force && !due && healthy_ == healthy) return;
  healthy_ = healthy;
  // Set even when the write fails, so an unchanged state is retried at the next heartbeat, not on
  // each loop turn.
  written_ = now;
  const core::Outcome written = write_(Contents(healthy, what));
  if (written.Ok()) {
    failing_ = false;
  } else if (!failing_) {
    // Said once; the readings go on, and so do the attempts.
    failing_ = true;
    say_("--health-file: " + written.message);
  }
}

HealthVerdict JudgeHealthFile(const std::string& contents, HealthFile::WallClock::time_point now) {
  std::istringstream lines(contents);
  std::string verdict, what, written;
  std::getline(lines, verdict);
  std::getline(lines, what);
  std::getline(lines, written);
  long long at = 0;
  char end = 0;
  // The count must be exactly 1: "written 120x" also fills end, gives 2 and is rejected.
  const bool known = (verdict == "healthy" || verdict == "unhealthy") &&
                     std::sscanf(written.c_str(), "written %lld%c", &at, &end) == 1;
  if (!known) return {false, "not a health file written by sensorctl monitor"};
  const long long age =
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count() - at;
  // Age outranks the stored verdict, because a stuck monitor may have left "healthy" behind.
  if (age > StaleSeconds)
    return {false, "not written for " + std::to_string(age) + " s: the monitor is stuck or has stopped (it was: " +
                       verdict + ", " + what + ")"};
  return {verdict == "healthy", verdict + ": " + what};
}

}  // namespace cfg::monitor
