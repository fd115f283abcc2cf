#pragma once

#include <string>

namespace cfg::service {

// A PATH as Windows keeps it, entries separated by ';', with one folder
// taken out or put in. Every other entry, and the separators and empty
// entries between them, stay byte for byte: nothing of a user's PATH is
// lost, however long it is.

// Whether the entry names the folder: the same but for the case of ASCII
// letters, a trailing backslash and quotes around it.
bool NamesFolder(const std::string& entry, const std::string& folder);
// Every entry that names the folder taken out.
std::string WithoutFolder(const std::string& path, const std::string& folder);
// The folder appended, unless an entry names it already.
std::string WithFolder(const std::string& path, const std::string& folder);

}  // namespace cfg::service
