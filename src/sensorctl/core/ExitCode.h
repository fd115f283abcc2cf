#pragma once

namespace cfg::core {

// The same on every system; scripts and production lines branch on them.
enum ExitCode : int {
  Done = 0,
  Unhealthy = 1,  // health: the monitor is not healthy, or keeps no health file
  WrongUsage = 2,
  PortUnavailable = 3,  // cannot be opened, or went away
  SensorRefused = 4,    // the sensor answered "N"
  NoAnswer = 5,         // nothing in time
  ReadBackDiffers = 6,  // the sensor holds other values than were set
  BrokerUnavailable = 7,  // monitor --mqtt: the broker cannot be used at start
  OutputFailed = 8,       // a result or reading could not be written
  MetricsUnavailable = 9,  // monitor --http or --metrics: the address cannot be served
  ServiceRefused = 10,     // service: the system did not make the change (rights, a name taken or unknown)
  HistoryUnavailable = 11,  // monitor --history, history: the file cannot be used, or not every reading went in
};

inline constexpr char ExitCodesHelp[] =
    "Exit codes:\n"
    "  0  done\n"
    "  1  health: the monitor is not healthy (or not running)\n"
    "  2  wrong usage\n"
    "  3  the port cannot be opened or went away\n"
    "  4  the sensor answered \"N\"\n"
    "  5  no answer in time\n"
    "  6  the sensor's read-back differs from what was set\n"
    "  7  monitor --mqtt: the MQTT broker cannot be used\n"
    "  8  standard output, --output, --report or --junit could not be written\n"
    "  9  monitor --http or --metrics: the address cannot be served\n"
    "  10 service: the service was not installed or removed (no administrator rights,\n"
    "     the name taken or unknown)\n"
    "  11 monitor --history, history: the history file cannot be used (not one, damaged,\n"
    "     newer, or written by another monitor), or a full disk kept readings out of it\n";

}  // namespace cfg::core
