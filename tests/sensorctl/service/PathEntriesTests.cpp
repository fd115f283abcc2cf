// sensorctl's folder taken out of a PATH and put in, as the setup program
// has it done: nothing else of the PATH changes, whatever its length.
#include <gtest/gtest.h>

#include <string>

#include "sensorctl/service/PathEntries.h"

namespace cfg::service {
namespace {

const std::string Folder = "C:\\Program Files\\Configurator24L01\\bin";

TEST(PathEntries, TakingTheFolderOutKeepsEveryOtherEntryAndSeparator) {
  struct Case {
    std::string path, expected;
  };
  const Case cases[] = {
      {"", ""},
      {Folder, ""},
      {"C:\\a;" + Folder, "C:\\a"},
      {Folder + ";C:\\a", "C:\\a"},
      {"C:\\a;" + Folder + ";C:\\b", "C:\\a;C:\\b"},
      {"C:\\a;" + Folder + ";", "C:\\a;"},
      {"C:\\a;;C:\\b", "C:\\a;;C:\\b"},  // an empty entry is the user's, not ours
      // Written otherwise but the same folder, each time it comes.
      {"C:\\a;c:\\program files\\configurator24l01\\BIN\\;\"" + Folder + "\";C:\\b;" + Folder, "C:\\a;C:\\b"},
      // Longer or shorter names are other folders.
      {Folder + "2;" + Folder + "\\x;C:\\Program Files\\Configurator24L01", Folder + "2;" + Folder +
                                                                               "\\x;C:\\Program Files\\Configurator24L01"},
      {"%SystemRoot%\\system32;" + Folder + ";%USERPROFILE%\\bin", "%SystemRoot%\\system32;%USERPROFILE%\\bin"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutFolder(c.path, Folder), c.expected) << c.path;
}

TEST(PathEntries, PuttingTheFolderInAppendsItOnceAndOnlyWhenMissing) {
  EXPECT_EQ(WithFolder("", Folder), Folder);
  EXPECT_EQ(WithFolder("C:\\a", Folder), "C:\\a;" + Folder);
  EXPECT_EQ(WithFolder("C:\\a;", Folder), "C:\\a;" + Folder);
  EXPECT_EQ(WithFolder("C:\\A\\BIN\\;c:\\program files\\configurator24l01\\bin\\", Folder),
            "C:\\A\\BIN\\;c:\\program files\\configurator24l01\\bin\\");
}

TEST(PathEntries, APathOfThousandsOfCharactersLosesNothingButTheFolder) {
  std::string user;
  for (int i = 0; user.size() < 4000; ++i) user += (i ? ";" : "") + std::string("C:\\Tools\\folder-") + std::to_string(i);
  const std::string with = WithFolder(user, Folder);
  EXPECT_EQ(with, user + ";" + Folder);
  EXPECT_EQ(WithoutFolder(with, Folder), user);
  EXPECT_EQ(WithoutFolder(user, Folder), user);
}

}  // namespace
}  // namespace cfg::service
