#pragma once

#include <string>

namespace cfg::line {

// Text from the radio as the text format shows it: a terminal must never
// get a report's control bytes raw (a CR or LF would break the one line, an
// ESC would start an escape sequence). CR, LF and tab as \r, \n and \t,
// other C0 bytes and DEL as \xNN, C1 controls (U+0080..U+009F) as \u00NN,
// and the backslash itself as \\, so that what is shown reads back one way.
// Everything else, UTF-8 included, stays as it is.
std::string EscapeControls(const std::string& utf8);

}  // namespace cfg::line
