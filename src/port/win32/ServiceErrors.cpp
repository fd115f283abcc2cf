#include "port/win32/ServiceErrors.h"

#include "port/win32/SystemErrors.h"

namespace cfg {

ServiceError ServiceErrorOf(DWORD code, const std::string& what) {
  switch (code) {
    case ERROR_ACCESS_DENIED:
      return {ServiceProblem::NeedsAdministrator,
              what + ": administrator rights are needed (run it from a command prompt opened with "
                     "\"Run as administrator\")"};
    case ERROR_SERVICE_EXISTS:
    case ERROR_DUPLICATE_SERVICE_NAME:
      return {ServiceProblem::AlreadyThere, what + ": a service of that name is registered already"};
    case ERROR_SERVICE_DOES_NOT_EXIST:
      return {ServiceProblem::NotThere, what + ": no service of that name is registered"};
    case ERROR_SERVICE_MARKED_FOR_DELETE:
      return {ServiceProblem::AlreadyThere,
              what + ": a service of that name is being removed and still runs; try again once it has stopped"};
    default:
      return {ServiceProblem::Failed, what + ": " + SystemErrorText(code)};
  }
}

}  // namespace cfg
