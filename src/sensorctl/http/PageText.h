#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace cfg::http {

// Text put into the page's HTML, between tags or in an attribute's quotes:
// & < > " ' as character references.
std::string HtmlEscaped(const std::string& text);

// JSON to stand inside <script type="application/json">: as formats::JsonText, with
// < > & and the line separators U+2028 and U+2029 as \u escapes, so that no
// text in it ends the script element or is read as markup.
std::string ScriptJson(const nlohmann::json& value);

}  // namespace cfg::http
