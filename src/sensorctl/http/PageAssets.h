#pragma once

#include <cstddef>
#include <string>

namespace cfg::http {

// A file of the page, built into the program (the page's folder and the
// chart library, embedded by CMake into PageAssets.cpp): the gateway serves
// it with nothing of the internet.
struct PageAsset {
  const char* path;  // as requested: "/page.js"
  const char* type;  // its Content-Type
  const unsigned char* data;
  std::size_t size;
};

// The one at `path`, or null.
const PageAsset* FindPageAsset(const std::string& path);

}  // namespace cfg::http
