#include "sensorctl/service/SetupPathCommand.h"

#include <cstdio>
#include <memory>
#include <string>

#include "port/StoredPath.h"
#include "sensorctl/core/Notice.h"
#include "sensorctl/core/Outcome.h"
#include "sensorctl/service/PathEntries.h"

namespace cfg::service {

namespace {

struct SetupPathOptions {
  std::string folder;
  std::string scope;
};

int Told(int code, const std::string& message) {
  if (code == core::Done)
    std::printf("%s\n", message.c_str());
  else
    core::Notice("setup-path", message);
  return code;
}

// The folder in that PATH or out of it; ServiceRefused when the PATH could
// not be read or written.
core::Outcome Place(PathScope scope, const std::string& folder, bool wanted) {
  StoredPath path;
  std::string error;
  if (!ReadStoredPath(scope, path, error)) return core::Outcome::Failure(core::ServiceRefused, error);
  std::string value = WithoutFolder(path.value, folder);
  if (wanted) value = WithFolder(value, folder);
  if (value == path.value && (path.present || !wanted)) return {};
  path.present = true;
  path.value = value;
  if (!WriteStoredPath(scope, path, error)) return core::Outcome::Failure(core::ServiceRefused, error);
  return {};
}

int Run(const SetupPathOptions& options) {
  const std::string& folder = options.folder;
  if (folder.empty() || folder.find(';') != std::string::npos || folder.find('"') != std::string::npos)
    return Told(core::WrongUsage, "--folder \"" + folder + "\": one folder, without ';' or quotes");
  const bool machine = options.scope == "all", user = options.scope == "user";
  // Out of the PATH not chosen first: a failure leaves it on one PATH at most.
  if (const core::Outcome out = Place(machine ? PathScope::User : PathScope::Machine, folder, false); !out.Ok())
    return Told(out.code, out.message);
  if (const core::Outcome in = Place(machine ? PathScope::Machine : PathScope::User, folder, machine || user);
      !in.Ok())
    return Told(in.code, in.message);
  return Told(core::Done, folder + (machine ? ": on every user's PATH" : user ? ": on this user's PATH" : ": on no PATH"));
}

}  // namespace

void AddSetupPathCommand(CLI::App& app, cli::CommandTable& commands) {
  auto options = std::make_shared<SetupPathOptions>();
  CLI::App* command = app.add_subcommand("setup-path", "The setup program's: sensorctl's folder on PATH");
  command->group("");  // not in the help: users choose it in the setup program
  command->add_option("--folder", options->folder, "the folder")->required();
  command->add_option("--scope", options->scope, "all (every user's PATH), user (this user's) or none")
      ->required()
      ->check(CLI::IsMember({"all", "user", "none"}));
  commands.Add(command, [options] { return Run(*options); });
}

}  // namespace cfg::service
