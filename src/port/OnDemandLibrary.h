#pragma once

// A shared library that sensorctl loads the first time one of its functions
// is called, not when it starts: monitor's outputs (libmosquitto with libssl
// and libcrypto, libmicrohttpd with GnuTLS) cost milliseconds at every start
// of every command otherwise, and most commands are short processes of their
// own (docs/benchmarks.md). The executable defines the library's functions
// itself, each forwarding to the library's own once it is loaded, and is
// linked with --as-needed, so the loader does not map the library at start.
// A new call of such a library needs its forwarder beside the others; the
// test of what the executable needs at start says when one is missing.

namespace cfg {

// The library, loaded once; null when it cannot be, its loader's message
// then said once on standard error, prefixed with `what`.
void* LoadOnDemand(const char* soname, const char* what);

// The library's own function of that name, or null.
void* SymbolOnDemand(void* library, const char* name);

}  // namespace cfg

// The body of a forwarder: the library's function, resolved once, called
// with the same arguments; `fallback` when the library cannot be loaded.
#define SENSORCTL_FORWARD(library, name, fallback, ...)                                      \
  static auto* const real = reinterpret_cast<decltype(&name)>(                               \
      ::cfg::SymbolOnDemand(library, #name));                                           \
  if (!real) return fallback;                                                                \
  return real(__VA_ARGS__)
