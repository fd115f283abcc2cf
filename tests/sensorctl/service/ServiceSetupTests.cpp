// sensorctl service install/uninstall over a service control manager that
// records what it was asked: the configuration kept, the service's
// definition, and nothing left behind when a step is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "sensorctl/core/ExitCode.h"
#include "sensorctl/service/ServiceSetup.h"

namespace cfg::service {
namespace {

namespace fs = std::filesystem;

// Holds the services in a map that tests may read, fill or clear directly. While refusal is set,
// Install and Uninstall return it and change nothing, but Exists and Named still answer from the
// map.
class RecordingServiceControl : public ServiceControl {
 public:
  bool Exists(const std::string& name) override { return services.count(name) > 0; }
  std::vector<std::string> Named(const std::string& prefix) override {
    std::vector<std::string> names;
    for (const auto& [name, definition] : services)
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    return names;
  }
  ServiceError Install(const ServiceDefinition& service) override {
    if (refusal.problem != ServiceProblem::None) return refusal;
    // Replaces an entry of the same name without complaint, so the refusal of a name already taken
    // has to come from the code under test.
    services[service.name] = service;
    return {};
  }
  ServiceError Uninstall(const std::string& name, std::chrono::seconds) override {
    if (refusal.problem != ServiceProblem::None) return refusal;
    // erase returns how many entries went; 0 means the name was never there, which a second
    // uninstall relies on.
    if (services.erase(name) == 0) return {ServiceProblem::NotThere, "service " + name + ": not registered"};
    return {};
  }

  std::map<std::string, ServiceDefinition> services;
  ServiceError refusal;  // what Install and Uninstall answer, when set
};

// Gives each test a directory of its own with an empty data folder and a valid configuration
// beside it. The source lies outside the folder, so a gateway.conf found inside was put there by
// an install or by the test itself.
class ServiceSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
    char pattern[] = "/tmp/sensorctl-service-XXXXXX";
    root = ::mkdtemp(pattern);
    // The closing slash is needed: paths are formed as folder + "gateway.conf".
    folder = root + "/data/";
    fs::create_directories(folder);
    source = root + "/gateway.conf";
    Write(source, "port = \"COM5\"\n[monitor]\nmqtt = \"mqtt://127.0.0.1\"\n");
  }
  void TearDown() override { fs::remove_all(root); }

  // The stream is a temporary, so the file is written and closed when the statement ends; existing
  // content is replaced.
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
  // A file that cannot be opened reads as an empty string, so tests for a missing file use
  // fs::exists.
  static std::string Read(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  core::Outcome Install(const std::string& name, const std::string& config) {
    return InstallMonitorService(
        control, "C:\\Program Files\\sensorctl\\bin\\sensorctl.exe", folder, name, config,
        [this](const std::string& path) {
          checked.push_back(path);
          const std::string text = Read(path);
          // The monitor ends a broker it cannot use with its own code.
          if (text.find("mqtts://") != std::string::npos)
            return core::Outcome::Failure(core::BrokerUnavailable, "--mqtt-ca: no such file");
          if (text.find("bogus") == std::string::npos) return core::Outcome{};
          return core::Outcome::Failure(core::WrongUsage, "--config " + path + ": unknown key bogus");
        },
        [this](const std::string& path) {
          pagesAsked.push_back(path);
          return Read(path).find("http") == std::string::npos ? std::string() : "http://127.0.0.1:8424/";
        });
  }

  RecordingServiceControl control;
  std::vector<std::string> checked;  // the files the check was asked of
  std::vector<std::string> pagesAsked;  // and those asked for their page
  std::string root, folder, source;
};

TEST_F(ServiceSetupTest, InstallKeepsTheConfigurationAndRegistersTheMonitorOnIt) {
  const core::Outcome result = Install("gateway", source);
  ASSERT_EQ(result.code, core::Done) << result.message;
  EXPECT_EQ(Read(folder + "gateway.conf"), Read(source));
  // An assertion, because the operator[] below would otherwise create an empty service and compare
  // against that.
  ASSERT_EQ(control.services.count("sensorctl-gateway"), 1u);
  const ServiceDefinition& service = control.services["sensorctl-gateway"];
  // Both paths are in quotes since the program's path contains spaces and would fall apart into
  // several arguments without them.
  EXPECT_EQ(service.commandLine,
            "\"C:\\Program Files\\sensorctl\\bin\\sensorctl.exe\" --config \"" + folder + "gateway.conf\" monitor");
  EXPECT_EQ(service.restartDelay, std::chrono::seconds(5));
  EXPECT_NE(service.displayName.find("gateway"), std::string::npos) << service.displayName;
  EXPECT_NE(result.message.find("net start sensorctl-gateway"), std::string::npos) << result.message;
  EXPECT_EQ(result.message.find("page"), std::string::npos) << result.message;  // it serves none
}

TEST_F(ServiceSetupTest, InstallNamesThePageOfTheKeptConfiguration) {
  Write(source, "port = \"COM5\"\n[monitor]\nhttp = \"127.0.0.1:8424\"\n");
  const core::Outcome result = Install("gateway", source);
  ASSERT_EQ(result.code, core::Done) << result.message;
  // Exactly one entry, and it is the copy in the folder: the page is asked for once, and not of
  // the user's source file.
  EXPECT_EQ(pagesAsked, std::vector<std::string>{folder + "gateway.conf"});
  EXPECT_NE(result.message.find("\nits page, once it runs: http://127.0.0.1:8424/"), std::string::npos)
      << result.message;
}

TEST_F(ServiceSetupTest, AConfigurationTheMonitorWouldRefuseIsNeitherKeptNorInstalled) {
  Write(source, "port = \"COM5\"\nbogus = 1\n");
  core::Outcome result = Install("gateway", source);
  EXPECT_EQ(result.code, core::WrongUsage);
  // The path in the message is the source, which shows that the check ran on the user's file
  // before any copy was made.
  EXPECT_EQ(result.message, "--config " + source + ": unknown key bogus");
  EXPECT_FALSE(fs::exists(folder + "gateway.conf"));
  EXPECT_TRUE(control.services.empty());

  // Without --config, the one kept is the one checked.
  Write(folder + "lab.conf", "bogus = 2\n");
  // Drops the path noted by the first install, so the comparison below sees only what this one
  // checked.
  checked.clear();
  result = Install("lab", "");
  EXPECT_EQ(result.code, core::WrongUsage);
  EXPECT_EQ(checked, std::vector<std::string>{folder + "lab.conf"});
  EXPECT_TRUE(control.services.empty());

  // Whatever code the monitor would end with, install was given a wrong file.
  Write(source, "port = \"COM5\"\n[monitor]\nmqtt = \"mqtts://broker\"\n");
  result = Install("gateway", source);
  // The check answered BrokerUnavailable here; the code is turned into WrongUsage while the
  // message is passed on unchanged.
  EXPECT_EQ(result.code, core::WrongUsage);
  EXPECT_EQ(result.message, "--mqtt-ca: no such file");
  EXPECT_FALSE(fs::exists(folder + "gateway.conf"));
  EXPECT_TRUE(control.services.empty());
}

TEST_F(ServiceSetupTest, ANameTakenLeavesTheServiceAndTheFolderAsTheyWere) {
  // Only the name is filled in. The command line stays empty, so the last check would notice if
  // the install had overwritten the entry.
  control.services["sensorctl-gateway"].name = "sensorctl-gateway";
  const core::Outcome result = Install("gateway", source);
  EXPECT_EQ(result.code, core::ServiceRefused);
  EXPECT_NE(result.message.find("registered already"), std::string::npos) << result.message;
  EXPECT_FALSE(fs::exists(folder + "gateway.conf"));
  EXPECT_TRUE(control.services["sensorctl-gateway"].commandLine.empty());
}

TEST_F(ServiceSetupTest, ARefusedRegistrationTakesItsCopyBackButNeverAFileThatWasThere) {
  // Exists still says no while this is set, so the install gets as far as the registration and has
  // a copy to take back.
  control.refusal = {ServiceProblem::NeedsAdministrator,
                     "the service control manager: administrator rights are needed"};
  core::Outcome result = Install("gateway", source);
  EXPECT_EQ(result.code, core::ServiceRefused);
  EXPECT_EQ(result.message, control.refusal.message);
  EXPECT_FALSE(fs::exists(folder + "gateway.conf"));
  EXPECT_TRUE(control.services.empty());

  // The user's own NAME.conf, installed without --config: it stays.
  Write(folder + "lab.conf", "port = \"COM7\"\n");
  result = Install("lab", "");
  EXPECT_EQ(result.code, core::ServiceRefused);
  // The same refusal as above, but this file was there before the call, so the clean-up must tell
  // a copy of its own from a file it merely used.
  EXPECT_EQ(Read(folder + "lab.conf"), "port = \"COM7\"\n");
}

TEST_F(ServiceSetupTest, AConfigurationWithOtherSettingsIsNeverOverwritten) {
  // Differs from the source in its port, and the content check at the end proves that the older
  // text survives.
  Write(folder + "gateway.conf", "port = \"COM9\"\n");
  const core::Outcome result = Install("gateway", source);
  EXPECT_EQ(result.code, core::WrongUsage);
  EXPECT_NE(result.message.find("exists already with other settings"), std::string::npos) << result.message;
  EXPECT_EQ(Read(folder + "gateway.conf"), "port = \"COM9\"\n");
  EXPECT_TRUE(control.services.empty());
}

TEST_F(ServiceSetupTest, TheSameConfigurationAgainOrNoneGivenUsesTheOneKept) {
  ASSERT_EQ(Install("gateway", source).code, core::Done);
  // Emptying the map frees the name while the file in the folder stays, so the next install meets
  // an identical file and must accept it.
  control.services.clear();  // as after an uninstall, which keeps the file
  EXPECT_EQ(Install("gateway", source).code, core::Done);
  control.services.clear();
  // With no source given, the file kept by the first install is enough.
  EXPECT_EQ(Install("gateway", "").code, core::Done);
  EXPECT_EQ(Read(folder + "gateway.conf"), Read(source));
}

// The folder is empty and no source is named, so the message must point to the option that would
// supply one.
TEST_F(ServiceSetupTest, NoConfigurationAnywhereIsWrongUsage) {
  const core::Outcome result = Install("gateway", "");
  EXPECT_EQ(result.code, core::WrongUsage);
  EXPECT_NE(result.message.find("--config FILE"), std::string::npos) << result.message;
  EXPECT_TRUE(control.services.empty());
}

TEST_F(ServiceSetupTest, NamesThatCannotNameAFileAreRefusedBeforeAnythingIsDone) {
  // The last entry is one over the limit: 65 characters are refused here, and 64 are accepted
  // below. The others cover the empty name, a space, path separators, a quote and a letter outside
  // ASCII.
  const std::vector<std::string> refused = {"",          "a b",           "..\\evil",          "x/y",
                                            "gate\"way", "caf\xc3\xa9", std::string(65, 'a')};
  for (const std::string& name : refused) {
    EXPECT_EQ(Install(name, source).code, core::WrongUsage) << name;
    EXPECT_EQ(UninstallMonitorService(control, folder, name).code, core::WrongUsage) << name;
  }
  EXPECT_TRUE(control.services.empty());
  // The source was a valid file every time, so an empty folder shows that the name is judged
  // before anything is copied.
  EXPECT_TRUE(fs::is_empty(folder));
  for (const std::string& name : std::vector<std::string>{"gateway", "lab-2", "Bench_3", std::string(64, 'a')})
    EXPECT_TRUE(CheckServiceName(name).Ok()) << name << ": " << CheckServiceName(name).message;
}

// Two checks are told apart here: CheckServiceName still accepts a device name, while an install
// under it is refused.
TEST_F(ServiceSetupTest, WindowsDeviceNamesAreRefusedAsWrongUsageInAnyCase) {
  for (const char* name : {"AUX", "aux", "Con", "NUL", "prn", "COM1", "com9", "COM0", "Lpt1", "LPT9"}) {
    const core::Outcome result = Install(name, source);
    EXPECT_EQ(result.code, core::WrongUsage) << name;
    EXPECT_NE(result.message.find("a Windows device name"), std::string::npos) << result.message;
    // A service an earlier version registered under one can still be removed.
    EXPECT_TRUE(CheckServiceName(name).Ok()) << name << ": " << CheckServiceName(name).message;
  }
  EXPECT_TRUE(control.services.empty());
  // The refusal comes before the configuration is even looked at.
  EXPECT_TRUE(checked.empty());
  EXPECT_TRUE(fs::is_empty(folder));
  // Near misses that must pass: COM10 has one digit too many, LPT has none, and CONSOLE only
  // begins like a device name.
  for (const char* name : {"COM10", "LPT", "CONSOLE", "NUL1", "AUXILIARY", "COMA", "con-1"})
    EXPECT_TRUE(CheckNewServiceName(name).Ok()) << name << ": " << CheckNewServiceName(name).message;
}

TEST_F(ServiceSetupTest, UninstallRemovesTheServiceAndKeepsItsConfiguration) {
  ASSERT_EQ(Install("gateway", source).code, core::Done);
  core::Outcome result = UninstallMonitorService(control, folder, "gateway");
  EXPECT_EQ(result.code, core::Done) << result.message;
  EXPECT_TRUE(control.services.empty());
  EXPECT_TRUE(fs::exists(folder + "gateway.conf"));
  // The user learns from the message where the kept configuration lies.
  EXPECT_NE(result.message.find(folder + "gateway.conf"), std::string::npos) << result.message;

  // The second time the map has no such entry, so the control's NotThere becomes ServiceRefused
  // and its "not registered" reaches the user.
  result = UninstallMonitorService(control, folder, "gateway");
  EXPECT_EQ(result.code, core::ServiceRefused);
  EXPECT_NE(result.message.find("not registered"), std::string::npos) << result.message;
}

}  // namespace
}  // namespace cfg::service
