#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "sensorctl/core/Outcome.h"

namespace cfg::cli {

// --config FILE: every option of the command line from a file, read by
// CLI11 (INI or TOML: `key = value`, the common options at the top, a
// command's own under `[command]`); what the command line gives wins. A key
// that is no option is refused by name, and so is a password: the file
// names a password file or the variable, as the command line does. Under
// --config a port that goes away is waited for (--reconnect) unless the
// file or the command line says otherwise: a file is what a service runs.
// The path is checked as the command line is read (a regular file: a FIFO
// or a device is refused before CLI11 opens it), and the text before CLI11
// reads it (ConfigText.h).
// --print-config prints the options in force, in the file's form, and ends.
// Call once every command has been added.
void AddConfigFile(CLI::App& app);

// An error of CLI11's in reading the file, as WrongUsage that names which
// file, and a key that is no option as such; Done for an error that is not
// the file's (the command line's own), which CLI11's words tell.
core::Outcome ConfigFileFailure(const CLI::App& app, const CLI::ParseError& error);

}  // namespace cfg::cli
