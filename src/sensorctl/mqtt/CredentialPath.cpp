#include "sensorctl/mqtt/CredentialPath.h"

#include <optional>

#include "port/Environment.h"
#include "port/SmallFile.h"

namespace cfg::mqtt {

std::string CredentialPath(const std::string& name) {
  const std::optional<std::string> folder = EnvironmentValue("CREDENTIALS_DIRECTORY");
  if (!folder || folder->empty()) return {};
  const std::string path = *folder + "/" + name;
  return PathExists(path) ? path : std::string();
}

}  // namespace cfg::mqtt
