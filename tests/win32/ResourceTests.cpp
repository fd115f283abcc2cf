// The executable's resources, read back from this test executable, which
// links the same resource script as the program.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr WORD EnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);  // 1033

// Called once per language, with the address of the caller's vector in out. Returning TRUE keeps
// the enumeration going, so a second language is found too.
BOOL CALLBACK KeepLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR out) {
  reinterpret_cast<std::vector<WORD>*>(out)->push_back(language);
  return TRUE;
}

// A null module means the running executable. A missing resource leaves the list empty, so
// comparing it with a single EnglishUs catches a missing resource, a wrong language and an extra
// one.
std::vector<WORD> LanguagesOf(LPCSTR type, WORD id) {
  std::vector<WORD> languages;
  EnumResourceLanguagesA(nullptr, type, MAKEINTRESOURCEA(id), KeepLanguage,
                         reinterpret_cast<LONG_PTR>(&languages));
  return languages;
}

// The bytes of a resource in English (US); empty when there is none.
std::string ResourceBytes(LPCSTR type, WORD id) {
  HRSRC found = FindResourceExA(nullptr, type, MAKEINTRESOURCEA(id), EnglishUs);
  if (found == nullptr) return {};
  // The locked pointer refers to memory of the loaded module, so there is nothing to free. The
  // copy goes by the resource's size because the data has no terminator and an icon may hold zero
  // bytes.
  const void* data = LockResource(LoadResource(nullptr, found));
  return std::string(static_cast<const char*>(data), SizeofResource(nullptr, found));
}

using Attributes = std::map<std::string, std::string>;

// The attributes of every <assemblyIdentity> element, in document order.
std::vector<Attributes> AssemblyIdentities(const std::string& xml) {
  std::vector<Attributes> identities;
  // The group also takes the slash of a closing "/>", which is harmless because the attribute
  // pattern skips it. [^>] matches line breaks, so an element may span several lines.
  const std::regex element("<assemblyIdentity([^>]*)/?>");
  const std::regex attribute("([A-Za-z]+)\\s*=\\s*\"([^\"]*)\"");
  for (std::sregex_iterator e(xml.begin(), xml.end(), element), end; e != end; ++e) {
    // A named copy, because the inner iterator keeps pointing into this string while it runs.
    const std::string body = (*e)[1];
    Attributes attributes;
    // A default-constructed iterator marks the end of any sequence, so the outer loop's end serves
    // here too.
    for (std::sregex_iterator a(body.begin(), body.end(), attribute); a != end; ++a) {
      attributes[(*a)[1]] = (*a)[2];
    }
    identities.push_back(attributes);
  }
  return identities;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Moving on by one character counts overlapping matches as well: "aa" occurs twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ResourceManifest, IsOneUsEnglishManifestWithId1) {
  EXPECT_EQ(LanguagesOf(RT_MANIFEST, 1), std::vector<WORD>{EnglishUs});
}

TEST(ResourceManifest, NamesThisProgramAndDependsOnlyOnCommonControls6) {
  const std::string xml = ResourceBytes(RT_MANIFEST, 1);
  ASSERT_FALSE(xml.empty());
  // A search limited to position 0 is a prefix test: the declaration must start at the very first
  // byte, with no byte order mark before it.
  EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
  EXPECT_NE(xml.find("encoding=\"UTF-8\""), std::string::npos);

  const std::vector<Attributes> identities = AssemblyIdentities(xml);
  ASSERT_EQ(identities.size(), 2u) << "the program's own identity and one dependency";
  const Attributes& own = identities[0];
  // at() throws when the attribute is missing, which also fails the test.
  EXPECT_EQ(own.at("version"), "1.0.0.0");
  EXPECT_EQ(own.at("processorArchitecture"), "X86");
  EXPECT_EQ(own.at("type"), "win32");
  EXPECT_FALSE(own.at("name").empty());

  const Attributes expectedDependency = {
      {"type", "win32"},          {"name", "Microsoft.Windows.Common-Controls"},
      {"version", "6.0.0.0"},     {"processorArchitecture", "X86"},
      {"language", "*"},          {"publicKeyToken", "6595b64144ccf1df"},
  };
  // Comparing whole maps rejects an additional attribute as well as a missing or different one.
  EXPECT_EQ(identities[1], expectedDependency);
  EXPECT_EQ(Count(xml, "<dependency>"), 1u);
}

TEST(ResourceManifest, AsksForNothingElse) {
  std::string xml = ResourceBytes(RT_MANIFEST, 1);
  ASSERT_FALSE(xml.empty());
  // Lower case lets one spelling catch every variant, such as dpiAware. The cast to unsigned char
  // matters because tolower is undefined for negative values other than EOF.
  std::transform(xml.begin(), xml.end(), xml.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // These are plain substring searches, so the manifest may not contain the words even in a name,
  // description or comment.
  for (const char* unwanted : {"dpiaware", "dpiawareness", "trustinfo", "requestedexecutionlevel",
                               "compatibility", "application"}) {
    EXPECT_EQ(xml.find(unwanted), std::string::npos) << unwanted;
  }
}

// The manifest takes effect: Wine then serves comctl32 from the side-by-side
// store (DllGetVersion reports the same version either way under Wine).
TEST(ResourceManifest, CommonControlsComeFromTheSideBySideStore) {
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  ASSERT_TRUE(InitCommonControlsEx(&controls));
  HMODULE comctl = LoadLibraryA("comctl32.dll");
  ASSERT_NE(comctl, nullptr);
  char path[MAX_PATH] = {};
  GetModuleFileNameA(comctl, path, MAX_PATH);
  std::string lower(path);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The directory name continues with parts such as the version, so the search stops after the
  // assembly name.
  EXPECT_NE(lower.find("\\winsxs\\x86_microsoft.windows.common-controls_"), std::string::npos)
      << path;
  FreeLibrary(comctl);
}

// ---------------------------------------------------------------------------

#pragma pack(push, 2)
struct GroupIconHeader {
  WORD reserved;
  WORD type;  // 1: icon
  WORD count;
};
// Entries follow the header back to back, 14 bytes each. Without the 2-byte packing the DWORD
// would pad the struct to 16 bytes, and every entry after the first would be misread.
struct GroupIconEntry {
  BYTE width;
  BYTE height;
  BYTE colorCount;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytesInRes;
  // The id of the RT_ICON resource that holds the image, not an index into the group.
  WORD id;
};
#pragma pack(pop)

std::vector<GroupIconEntry> IconGroupEntries(const std::string& group) {
  if (group.size() < sizeof(GroupIconHeader)) return {};
  const auto* header = reinterpret_cast<const GroupIconHeader*>(group.data());
  const auto* first = reinterpret_cast<const GroupIconEntry*>(header + 1);
  // Checked before any entry is read: three entries need 6 + 3 * 14 = 48 bytes, and a shorter
  // group yields none.
  if (group.size() < sizeof *header + header->count * sizeof *first) return {};
  return {first, first + header->count};
}

TEST(ResourceIcon, IsOneUsEnglishIconGroupWithId1) {
  EXPECT_EQ(LanguagesOf(RT_GROUP_ICON, 1), std::vector<WORD>{EnglishUs});
}

TEST(ResourceIcon, GroupHasExactly16And32And48PixelImagesAt32Bpp) {
  const std::string group = ResourceBytes(RT_GROUP_ICON, 1);
  ASSERT_FALSE(group.empty());
  const std::vector<GroupIconEntry> entries = IconGroupEntries(group);
  ASSERT_EQ(entries.size(), 3u);

  // The order of the images is free, but a multiset keeps repeats, so two 16-pixel images would
  // not pass.
  std::multiset<int> sizes;
  std::set<WORD> ids;
  for (const GroupIconEntry& e : entries) {
    sizes.insert(e.width);
    ids.insert(e.id);
    EXPECT_EQ(e.width, e.height);
    EXPECT_EQ(e.bitCount, 32) << "image " << e.id;
  }
  EXPECT_EQ(sizes, (std::multiset<int>{16, 32, 48}));
  EXPECT_EQ(ids, (std::set<WORD>{1, 2, 3}));
}

// Each image the group points at is a 32-bit image of the stated size that
// Windows can turn into an icon.
TEST(ResourceIcon, EveryImageLoadsAsAnIconOfItsSize) {
  for (const GroupIconEntry& e : IconGroupEntries(ResourceBytes(RT_GROUP_ICON, 1))) {
    SCOPED_TRACE("image " + std::to_string(e.id));
    EXPECT_EQ(LanguagesOf(RT_ICON, e.id), std::vector<WORD>{EnglishUs});
    std::string image = ResourceBytes(RT_ICON, e.id);
    // The header below is read straight from these bytes, so the size has to be checked first.
    ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
    const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(image.data());
    EXPECT_EQ(info->biBitCount, 32);
    EXPECT_EQ(info->biWidth, e.width);
    // An icon's DIB height counts the colour rows and the mask rows together: 64 for a 32-pixel
    // image.
    EXPECT_EQ(info->biHeight, 2 * e.width) << "color and mask rows";

    // TRUE asks for an icon rather than a cursor. The requested size is the image's own, so no
    // scaling is wanted.
    HICON icon = CreateIconFromResourceEx(reinterpret_cast<BYTE*>(image.data()),
                                          static_cast<DWORD>(image.size()), TRUE, 0x00030000,
                                          e.width, e.width, LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr);
    ICONINFO parts{};
    // GetIconInfo creates both bitmaps for the caller, and DestroyIcon does not free them, hence
    // the two DeleteObject calls.
    ASSERT_TRUE(GetIconInfo(icon, &parts));
    BITMAP color{};
    GetObjectA(parts.hbmColor, sizeof color, &color);
    EXPECT_EQ(color.bmWidth, e.width);
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
    DestroyIcon(icon);
  }
}

TEST(ResourceIcon, LoadsAsTheWindowClassIconAtBothSystemSizes) {
  for (int size : {16, 32}) {
    // Loaded by group id, so Windows picks the image for each size. Without LR_SHARED the handle
    // is ours to destroy.
    HICON icon = static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1), IMAGE_ICON, size, size, 0));
    EXPECT_NE(icon, nullptr) << size;
    if (icon != nullptr) DestroyIcon(icon);
  }
}

}  // namespace
