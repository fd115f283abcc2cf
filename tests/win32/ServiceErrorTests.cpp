// What sensorctl service install/uninstall says when the service control
// manager refuses: Wine grants every user every right, so a user without
// administrator rights is met here, by the error code the system gives.
#include <gtest/gtest.h>

#include <ostream>

#include "port/win32/ServiceErrors.h"

namespace cfg {
namespace {

struct Refusal {
  const char* name;
  DWORD code;
  ServiceProblem problem;
  const char* said;
};

// Names, not bytes with pointers, in the tests' names.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class ServiceErrorTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(ServiceErrorTest, SaysWhatFailedAndWhatToDo) {
  const ServiceError error = ServiceErrorOf(GetParam().code, "service sensorctl-gw");
  EXPECT_EQ(error.problem, GetParam().problem);
  EXPECT_EQ(error.message.rfind("service sensorctl-gw: ", 0), 0u) << error.message;
  EXPECT_NE(error.message.find(GetParam().said), std::string::npos) << error.message;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ServiceErrorTest,
    ::testing::Values(
        Refusal{"NoAdministratorRights", ERROR_ACCESS_DENIED, ServiceProblem::NeedsAdministrator,
                "administrator rights are needed (run it from a command prompt opened with \"Run as administrator\")"},
        Refusal{"NameTaken", ERROR_SERVICE_EXISTS, ServiceProblem::AlreadyThere, "registered already"},
        Refusal{"DisplayNameTaken", ERROR_DUPLICATE_SERVICE_NAME, ServiceProblem::AlreadyThere, "registered already"},
        Refusal{"NoSuchService", ERROR_SERVICE_DOES_NOT_EXIST, ServiceProblem::NotThere, "no service of that name"},
        Refusal{"StillBeingRemoved", ERROR_SERVICE_MARKED_FOR_DELETE, ServiceProblem::AlreadyThere,
                "being removed"},
        // Any other: the system's own words and the code, for a bug report.
        Refusal{"AnyOther", ERROR_INVALID_PARAMETER, ServiceProblem::Failed, "(error 87)"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cfg
