#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "sensorctl/core/Reading.h"
#include "sensorctl/core/RecordFields.h"

namespace cfg::formats {

// A temperature: its number, or null when there is none. The number is
// the double nearest to the sensor's decimal, which JSON writes in its
// shortest form that reads back the same: the sensor's value ("+21.50" is
// 21.5).
nlohmann::ordered_json NumberOrNull(const std::optional<Temperature>& value);

// A whole number the sensor wrote as text (a read-back's channel or
// period): that number, or null when the text is no whole number. One type
// for the field in every record, whatever the sensor sent.
nlohmann::ordered_json WholeNumberOrNull(const std::string& text);

// A reading's fields: time (in UTC, "Z", or in local time with its offset),
// temperature (a number or null) and raw.
core::Fields ReadingFields(const core::Reading& reading, bool utc);

// The fields as one JSON object on one line: sensorctl's only JSON writer.
// Text that is not valid UTF-8 gets U+FFFD in its place: a stray byte in a
// report must not cost the record.
std::string JsonLine(const core::Fields& fields);

// {"time":"...","temperature":21.5 or null,"raw":"..."}: a reading as the
// JSON output and the readings' MQTT topic carry it.
std::string ReadingJson(const core::Reading& reading, bool utc);

}  // namespace cfg::formats
