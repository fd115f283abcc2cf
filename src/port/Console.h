#pragma once

namespace cfg {

// Every text sensorctl writes is UTF-8. A Windows console shows UTF-8 only
// in code page 65001: it is set for the run and restored at exit.
#ifdef _WIN32
void UseUtf8Console();
#else
inline void UseUtf8Console() {}  // terminals here take UTF-8 as it is
#endif

}  // namespace cfg
