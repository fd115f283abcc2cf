#pragma once

#include <string>

#include "sensorctl/core/Reading.h"

namespace cfg::formats {

// A reading as one line of InfluxDB line protocol, without the line feed:
//   temperature,sensor=NAME value=21.5,raw="+21.50 C" 1766570400123000000
// The value is the decimal the sensor wrote (left out when the report has
// no number: raw is always there, so the line always has a field); the time
// stamp is the reading's, in nanoseconds. Names and texts are escaped as the
// protocol wants; a line feed or carriage return in the raw text becomes
// U+240A or U+240D (the symbols for them), which a Windows-1251 report can
// never hold itself, so that a reading stays one line.
std::string InfluxLine(const core::Reading& reading, const std::string& sensor);

// The protocol's escapes: a measurement's commas and spaces; a tag key's,
// tag value's or field key's commas, equals signs and spaces; a string field
// value's double quotes and backslashes.
std::string InfluxMeasurement(const std::string& name);
std::string InfluxKey(const std::string& text);
std::string InfluxString(const std::string& text);

}  // namespace cfg::formats
