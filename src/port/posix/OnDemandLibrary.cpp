#include "port/OnDemandLibrary.h"

#include <dlfcn.h>

#include <cstdio>

namespace cfg {

void* LoadOnDemand(const char* soname, const char* what) {
  void* loaded = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!loaded) std::fprintf(stderr, "sensorctl: %s: %s\n", what, ::dlerror());
  return loaded;
}

void* SymbolOnDemand(void* library, const char* name) {
  return library ? ::dlsym(library, name) : nullptr;
}

}  // namespace cfg
