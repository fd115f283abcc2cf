#pragma once

#include <string>

#include "sensorctl/history/HistoryOptions.h"
#include "sensorctl/mqtt/MqttOptions.h"
#include "sensorctl/core/SensorName.h"

namespace cfg::monitor {

// What monitor is asked to do, beside the options every command takes.
struct MonitorOptions {
  double durationSeconds = 0;  // 0: until Ctrl+C
  std::string output;          // empty or "-": standard output
  bool utc = false;
  // --reconnect: a port that goes away (or is not there at start) is waited
  // for instead of ending the monitor. Under --config it is on unless
  // the file or the command line says otherwise.
  bool reconnect = false;
  int expectPeriodSeconds = 0;  // --expect-period: the sensor's sending period; 0: not watched
  std::string name = core::DefaultSensorName;  // --name: labels MQTT, the metrics and line protocol
  mqtt::MqttOptions mqtt;            // an empty url: no MQTT; its name is --name
  std::string metrics;         // --metrics HOST:PORT; empty: none
  std::string http;            // --http HOST:PORT, the same server; empty: none
  std::string healthFile;      // --health-file FILE (or $SENSORCTL_HEALTH_FILE); empty: none
  history::HistoryOptions history;      // --history FILE; an empty path: none
  bool nameGiven = false;
};

}  // namespace cfg::monitor
