// What the text format makes of a report's bytes: control bytes escaped,
// so that a terminal never gets them raw, and read back one way only.
#include <gtest/gtest.h>

#include <string>

#include "sensorctl/line/ControlEscapes.h"

namespace cfg::line {
namespace {

TEST(ControlEscapes, ControlBytesAreEscapedAndEverythingElseStays) {
  struct Case {
    std::string text, shown;
  };
  const Case cases[] = {
      {"+21.00 C", "+21.00 C"},
      {"a\rb\nc\td", "a\\rb\\nc\\td"},
      {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
      {std::string("\0\x01\x1f\x7f", 4), "\\x00\\x01\\x1f\\x7f"},
      {"back\\slash \\x1b", "back\\\\slash \\\\x1b"},  // a backslash in the text is never an escape
      {u8"Датчик \u00b0C", u8"Датчик \u00b0C"},       // UTF-8 as it is
      {"\xc2\x9b" "2J", "\\u009b2J"},                  // C1 CSI, an escape of its own to some terminals
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeControls(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace cfg::line
