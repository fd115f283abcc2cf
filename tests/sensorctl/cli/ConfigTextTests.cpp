// The configuration file's one reader against CLI11's own TOML/INI reader:
// on files that CLI11 reads as a person means them, the same items; where
// it does not, the reading a person means; and the refusals by line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "sensorctl/cli/ConfigText.h"

namespace cfg::cli {
namespace {

std::string Described(const std::vector<CLI::ConfigItem>& items) {
  std::string text;
  for (const CLI::ConfigItem& item : items) {
    text += item.fullname() + " =";
    for (const std::string& input : item.inputs) text += " <" + input + ">";
    text += "\n";
  }
  return text;
}

std::string Ours(const std::string& file) {
  std::istringstream input(file);
  return Described(ReadConfigItems(input));
}

std::string Cli11s(const std::string& file) {
  std::istringstream input(file);
  return Described(CLI::ConfigTOML().from_config(input));
}

struct Case {
  const char* name;
  const char* file;
};

void PrintTo(const Case& file, std::ostream* out) { *out << file.name; }

class SameAsCli11 : public ::testing::TestWithParam<Case> {};

TEST_P(SameAsCli11, ReadsTheSameItems) {
  const std::string ours = Ours(GetParam().file);
  EXPECT_EQ(ours, Cli11s(GetParam().file));
  EXPECT_NE(ours, "");
}

INSTANTIATE_TEST_SUITE_P(
    ConfigText, SameAsCli11,
    ::testing::Values(
        Case{"Plain", "port = /dev/ttyUSB0\nformat = json\ntimeout = 300\n"},
        Case{"Quoted", "port = \"/dev/ttyUSB0\"\nformat = 'json'\n"},
        Case{"Sections", "port = a\n[monitor]\nname = lab\nha-discovery = true\n[program]\nchannel = 3\n"},
        Case{"TomlTables", "[[monitor]]\nname = lab\n[default]\nport = a\n"},
        Case{"DottedKeys", "monitor.name = lab\nmonitor.mqtt = \"mqtt://h\"\n"},
        Case{"NestedSection", "[service.install]\nconfig = a.conf\n"},
        Case{"FlagAlone", "[monitor]\nreconnect\nutc = true\n"},
        Case{"Comments", "# a comment\n; another\nport = a   # after the value\n[monitor] \nname = lab # x\n"},
        Case{"InlineList", "port = [\"/dev/a\", \"/dev/b\"]\n"},
        Case{"ListOverLines", "port = [\"/dev/a\",\n  \"/dev/b\"]\nformat = json\n"},
        Case{"CommaList", "port = /dev/a, /dev/b\n"},
        Case{"SpaceList", "port = /dev/a /dev/b\n"},
        Case{"QuotesWithin", "[monitor]\nname = O'Brien's\ntopic = \"a 'quoted' word\"\n"},
        Case{"QuotedSpaces", "[monitor]\nname = \"lab 1\"\noutput = 'C:\\Data\\r.jsonl'\n"},
        Case{"QuotedKey", "\"port\" = a\n"},
        Case{"ShortLines", "a\n\n  \nport = a\nx=\n"},
        Case{"Cyrillic", "[monitor]\nname = \"Кухня\"\n"},
        Case{"Empty", "port = \"\"\n"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Where CLI11 reads a file otherwise than TOML and its writer mean it.
TEST(ConfigText, AHashWithinQuotesIsText) {
  const char* file = "[monitor]\nname = \"lab#1\"\ntopic = 'a#b' # a comment\nmqtt = mqtt://h#x\n";
  EXPECT_EQ(Ours(file), "monitor.++ =\nmonitor.name = <lab#1>\nmonitor.topic = <a#b>\nmonitor.mqtt = <mqtt://h>\nmonitor.-- =\n");
  EXPECT_NE(Ours(file), Cli11s(file));  // CLI11 cuts "lab#1" at its '#'
}

TEST(ConfigText, AListMayOpenAloneOnItsLineAndEndWithAComma) {
  const char* file = "port = [\n  \"/dev/a\",\n  \"/dev/b\",  # the second\n]\nformat = json\n";
  EXPECT_EQ(Ours(file), "port = </dev/a> </dev/b>\nformat = <json>\n");
  EXPECT_NE(Ours(file), Cli11s(file));  // CLI11 takes "[" as the value and the rest as keys
}

TEST(ConfigText, WhatCli11WouldTakeInSilenceIsRefusedByLine) {
  struct Refused {
    const char* file;
    const char* message;
  };
  const Refused cases[] = {
      {"port = a\nport = b\n", "line 2: port is given twice (first on line 1)"},
      {"monitor.name = a\n[monitor]\nname = b\n", "line 3: monitor.name is given twice (first on line 1)"},
      {"[monitor]\nmqtt_queue = 5\nmqtt-queue = 6\n", "line 3: monitor.mqtt-queue is given twice (first on line 2)"},
      {"format = \"json\n", "line 1: format: the quote (\") that opens its value is not closed"},
      {"[monitor]\nname = 'kitchen\n", "line 2: monitor.name: the quote (') that opens its value is not closed"},
      {"[monitor]\nname = \"a # b\n", "line 2: monitor.name: the quote (\") that opens its value is not closed"},
      {"port = [\"/dev/a\",\n\"/dev/b\"\nformat = json\n", "line 1: port: the list opened with [ is not closed"},
      {"port = [\"/dev/a\", \"/dev/b]\n", "line 1: port: the quote (\") that opens its value is not closed"},
  };
  for (const Refused& refused : cases) {
    std::istringstream input(refused.file);
    try {
      ReadConfigItems(input);
      ADD_FAILURE() << refused.file;
    } catch (const CLI::ConfigError& error) {
      EXPECT_EQ(std::string(error.what()), refused.message);
    }
  }
}

TEST(ConfigText, ANulByteIsRefusedWithItsLineAndKeyNotCut) {
  const std::string files[] = {std::string("[monitor]\nname = \"ab\0cd\"\n", 24),
                               std::string("port = [\n\"/dev/a\0\"]\n", 20)};
  const std::string messages[] = {"line 2: monitor.name: a NUL byte (\\0)", "line 2: port: a NUL byte (\\0)"};
  for (int at = 0; at < 2; ++at) {
    std::istringstream input(files[at]);
    try {
      ReadConfigItems(input);
      ADD_FAILURE() << at;
    } catch (const CLI::ConfigError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(messages[at], 0), 0u) << error.what();
    }
  }
}

}  // namespace
}  // namespace cfg::cli
