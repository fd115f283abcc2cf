#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "sensorctl/core/Outcome.h"
#include "sensorctl/program/PassRecord.h"

namespace cfg::program {

// program --junit FILE: the run as a JUnit XML report, the form CI systems
// and factory dashboards read. One test suite for the run, one test case
// per port (named by the port) in port order; a failed pass is a failure
// whose type is its step and whose message is the reason; the settings are
// the suite's properties.
std::string JunitXml(const std::vector<PassRecord>& records, const ProgramSettings& settings,
                     std::chrono::system_clock::time_point runStarted);

// Whether --junit FILE can be written at the end, checked before anything is
// asked or sent: WrongUsage when its folder takes no file. Done without --junit.
core::Outcome CheckJunitFile(const std::string& path);

// The run's JUnit file, written whole or not at all: OutputFailed when it
// could not be. Done without --junit.
core::Outcome WriteJunitFile(const std::string& path, const std::vector<PassRecord>& records,
                             const ProgramSettings& settings, std::chrono::system_clock::time_point runStarted);

}  // namespace cfg::program
