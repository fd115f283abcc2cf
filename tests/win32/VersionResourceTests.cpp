// The version resources of the two executables as built, read back the way
// the Properties dialog reads them (GetFileVersionInfo): the numbers and the
// strings are the project's version.
#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "version/ProjectVersion.h"

namespace {

struct Executable {
  const char* path;
  const char* fileName;
};

void PrintTo(const Executable& executable, std::ostream* out) { *out << executable.fileName; }

std::string NameOf(const ::testing::TestParamInfo<Executable>& info) {
  std::string name = info.param.fileName;
  return name.substr(0, name.find('.'));
}

class VersionResource : public ::testing::TestWithParam<Executable> {
 protected:
  void SetUp() override {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(GetParam().path, &ignored);
    ASSERT_GT(size, 0u) << GetParam().path << ": no version resource (error " << GetLastError() << ")";
    data_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoA(GetParam().path, 0, size, data_.data()));
  }

  // The value at a VerQueryValue path; nullptr when there is none.
  const void* Value(const char* path, UINT* length = nullptr) {
    void* value = nullptr;
    UINT size = 0;
    if (!VerQueryValueA(data_.data(), path, &value, &size)) return nullptr;
    if (length != nullptr) *length = size;
    return value;
  }

  std::string Text(const std::string& name) {
    const std::string path = "\\StringFileInfo\\040904B0\\" + name;
    const char* text = static_cast<const char*>(Value(path.c_str()));
    return text == nullptr ? "" : text;
  }

 private:
  std::vector<char> data_;
};

TEST_P(VersionResource, NumbersAreTheProjectVersion) {
  UINT length = 0;
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(Value("\\", &length));
  ASSERT_NE(fixed, nullptr);
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const DWORD high = MAKELONG(PROJECT_VERSION_MINOR, PROJECT_VERSION_MAJOR);
  const DWORD low = MAKELONG(0, PROJECT_VERSION_PATCH);
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "neither a debug nor a pre-release build";
}

TEST_P(VersionResource, StringsAreInUsEnglishAndNameTheVersionAndTheFile) {
  UINT length = 0;
  const auto* translation = static_cast<const WORD*>(Value("\\VarFileInfo\\Translation", &length));
  ASSERT_NE(translation, nullptr);
  ASSERT_EQ(length, 2 * sizeof(WORD));
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 1200);  // Unicode
  EXPECT_EQ(Text("FileVersion"), PROJECT_VERSION_TEXT);
  EXPECT_EQ(Text("ProductVersion"), PROJECT_VERSION_TEXT);
  EXPECT_EQ(Text("OriginalFilename"), GetParam().fileName);
  EXPECT_EQ(Text("ProductName"), "Configurator 24L01+");
  EXPECT_NE(Text("FileDescription"), "");
}

INSTANTIATE_TEST_SUITE_P(Programs, VersionResource,
                         ::testing::Values(Executable{CONFIGURATOR_EXE, "configurator.exe"},
                                           Executable{SENSORCTL_EXE, "sensorctl.exe"}),
                         NameOf);

}  // namespace
