#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "sensorctl/cli/OutputFormat.h"
#include "sensorctl/core/Outcome.h"
#include "sensorctl/program/ProgramPass.h"

namespace cfg::program {

// One sensor's pass on one port, from its start to its end.
struct PassRecord {
  std::string port;
  std::chrono::system_clock::time_point started;
  std::chrono::system_clock::time_point ended;
  ProgramPass pass;
  core::Outcome outcome;  // its message says nothing of the step: failedStep does

  bool Passed() const { return outcome.Ok(); }
  double Seconds() const { return std::chrono::duration<double>(ended - started).count(); }
};

// The record's fields, the same names in the same order whatever the
// options (a report's CSV header never changes): started, ended, port,
// channel, period, stored, read_channel, read_period, temperature, to_work,
// result, failed_step, message, exit_code. The one record of a pass: in the
// report and on standard output (--format json|csv) alike.
core::Fields PassRecordFields(const PassRecord& record, const ProgramSettings& settings);


// How a failed step is told everywhere: "at STEP: message", and "failed at
// STEP: message".
std::string AtStep(const std::string& step, const std::string& message);
std::string FailedAt(const std::string& step, const std::string& message);

// A failed pass as "at STEP: message" and as "failed at STEP: message",
// the port left out.
std::string FailedStepText(const PassRecord& record);
std::string FailureText(const PassRecord& record);

// The line a port ends with: "PORT: programmed: ..." or "PORT: failed at STEP: message".
std::string PassLine(const PassRecord& record, const ProgramSettings& settings);

// "5 passed, 1 failed: /dev/ttyUSB3 at store: the sensor answered "N"", the
// failures in port order, "; " apart.
std::string SummaryLine(const std::vector<PassRecord>& records);

// 0 when every pass passed, otherwise the first failure's code in port order.
int RunExitCode(const std::vector<PassRecord>& records);

}  // namespace cfg::program
