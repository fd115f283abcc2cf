#pragma once

namespace cfg {

// Every text sensorctl writes is UTF-8. A Windows console shows UTF-8 only
// in code page 65001: it is set for the run and restored at exit; terminals
// elsewhere take UTF-8 as it is. Each system has its own.
void UseUtf8Console();

// Whether standard input is a terminal, where a person can answer a question.
bool StandardInputIsTerminal();

}  // namespace cfg
