#pragma once

#include <string>

namespace cfg::mqtt {

// The path of systemd's credential `name` ($CREDENTIALS_DIRECTORY/name, as
// LoadCredential=name:FILE hands it in; a container's secret the same way)
// when it is there; empty otherwise.
std::string CredentialPath(const std::string& name);

}  // namespace cfg::mqtt
