#pragma once

#include <string>

#include "sensorctl/http/MetricsSnapshot.h"

namespace cfg::http {

// The Prometheus text exposition format (version 0.0.4) of the snapshot.
std::string PrometheusExposition(const MetricsSnapshot& snapshot);

// A label value between its double quotes: backslash, double quote and line
// feed escaped.
std::string PrometheusLabelValue(const std::string& text);

// The Content-Type of that format.
inline constexpr char PrometheusContentType[] = "text/plain; version=0.0.4; charset=utf-8";

}  // namespace cfg::http
