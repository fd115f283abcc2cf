#include "sensorctl/cli/ConfigFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "port/NarrowPath.h"
#include "sensorctl/cli/ConfigText.h"
#include "sensorctl/core/ExitCode.h"

namespace cfg::cli {
namespace {

// What a file means when it says nothing of an option, unlike a command line.
struct FileDefault {
  const char* command;
  const char* key;
  const char* value;
};
// A service outlives an unplugged module.
constexpr FileDefault FileDefaults[] = {{"monitor", "reconnect", "true"}};

// mqtt-password, password, mqtt_pass, ...; not the options that say where
// the password is.
bool IsPasswordKey(const std::string& key) {
  const std::string name = NormalisedKey(key);
  return name.find("pass") != std::string::npos && name != "mqtt-password-file" &&
         name != "mqtt-password-env";
}

bool IsSectionMark(const CLI::ConfigItem& item) { return item.name == "++" || item.name == "--"; }

// The file read once (ConfigText.h), a check on what it holds and the
// defaults of a file added behind it (CLI11 fills only what the command line
// left empty). Written back (--print-config) as TOML: strings in single
// quotes, TOML's literal strings, so that a Windows path's backslashes stay
// as they are; a string with a single quote in double quotes.
class CheckedConfig : public CLI::ConfigTOML {
 public:
  CheckedConfig() { quoteCharacter('\'', '"'); }

  std::vector<CLI::ConfigItem> from_config(std::istream& input) const override {
    std::vector<CLI::ConfigItem> items = ReadConfigItems(input);
    for (const CLI::ConfigItem& item : items) {
      if (IsSectionMark(item) || !IsPasswordKey(item.name)) continue;
      throw CLI::ConfigError(
          item.fullname() + ": a password never goes in the configuration file (it is read by "
          "more than the service, and kept in backups); name a file that holds it with "
          "mqtt-password-file (the systemd unit hands one in as a credential), or the environment "
          "variable with mqtt-password-env",
          core::WrongUsage);
    }
    for (const FileDefault& fileDefault : FileDefaults) {
      const bool given = std::any_of(items.begin(), items.end(), [&](const CLI::ConfigItem& item) {
        return item.parents == std::vector<std::string>{fileDefault.command} &&
               NormalisedKey(item.name) == fileDefault.key;
      });
      if (given) continue;
      CLI::ConfigItem item;
      item.parents = {fileDefault.command};
      item.name = fileDefault.key;
      item.inputs = {fileDefault.value};
      items.push_back(std::move(item));
    }
    return items;
  }
};

// Told while the command line is read, before CLI11 opens the file: a FIFO
// would wait for a writer for ever, and a device such as /dev/zero would be
// read without end. The path becomes one that CLI11's narrow open takes
// (on Windows, where a narrow name is in the ANSI code page).
std::string CheckConfigPath(std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  switch (fs::status(fs::u8path(path), error).type()) {
    case fs::file_type::regular: break;
    case fs::file_type::not_found: throw CLI::FileError("no such file");
    case fs::file_type::directory: throw CLI::FileError("a folder, not a regular file");
    case fs::file_type::fifo: throw CLI::FileError("a FIFO, not a regular file");
    case fs::file_type::character:
    case fs::file_type::block: throw CLI::FileError("a device, not a regular file");
    case fs::file_type::socket: throw CLI::FileError("a socket, not a regular file");
    default: throw CLI::FileError("cannot be read: " + error.message());
  }
  path = NarrowOpenablePath(path);
  if (!std::ifstream(path)) throw CLI::FileError(std::string("cannot be read: ") + std::strerror(errno));
  return {};
}

}  // namespace

void AddConfigFile(CLI::App& app) {
  app.config_formatter(std::make_shared<CheckedConfig>());
  app.allow_config_extras(CLI::config_extras_mode::error);
  app.set_config("--config", "",
                 "Read the options from this file (INI or TOML: the common options first, a "
                 "command's own under [command]); the command line wins over it")
      ->type_name("FILE")
      ->transform(CLI::Validator(CheckConfigPath, ""))
      ->trigger_on_parse();
  app.add_flag_callback(
         "--print-config",
         [&app] {
           // Here every option is in: the file's, the command line's and the
           // file's defaults. Nothing secret is an option to print.
           std::cout << app.config_to_str(false, false) << std::flush;
           throw CLI::Success();
         },
         "Print the options in force (the file's and the command line's) in the file's form, and end")
      ->configurable(false);
}

core::Outcome ConfigFileFailure(const CLI::App& app, const CLI::ParseError& error) {
  const bool configError = dynamic_cast<const CLI::ConfigError*>(&error) != nullptr;
  const CLI::Option* config = app.get_config_ptr();
  if (config == nullptr || config->count() == 0 || (!configError && !dynamic_cast<const CLI::FileError*>(&error)))
    return {};
  std::string what = error.what();
  // CLI11 says "INI was not able to parse KEY" of a key that no option has.
  static const std::string unknown = "INI was not able to parse ";
  if (what.rfind(unknown, 0) == 0) {
    std::string key = what.substr(unknown.size());
    // A section that names no command comes as its opening mark.
    static const std::string opening = ".++";
    const bool section =
        key.size() > opening.size() && key.compare(key.size() - opening.size(), opening.size(), opening) == 0;
    what = section ? "unknown section [" + key.substr(0, key.size() - opening.size()) + "]" : "unknown key " + key;
    what += " (the common options go at the top, a command's own under [command]; see --help)";
  }
  // The path as given: as<>() would check it again.
  return core::Outcome::Failure(core::WrongUsage, "--config " + config->results().front() + ": " + what);
}

}  // namespace cfg::cli
