#!/usr/bin/env bash
# sensorctl.exe as shipped: a 32-bit console executable that imports only
# DLLs that every Windows has (the runtime, OpenSSL, libmosquitto and
# libmicrohttpd are linked in statically; sockets and the random source are
# the system's). crypt32.dll is not among them: it is loaded when an mqtts://
# broker first needs the ROOT store, since its load costs every start;
# ntdll, which every process has loaded, tells which process started this one.
# Neither user32.dll (OpenSSL is built without its message box) nor
# winmm.dll (loaded when a port opens; under Wine it loads user32): a console
# tool that never opens a window does not pay for them at every start.
set -euo pipefail
# shellcheck source=tests/win32/pe-imports.sh
source "$(dirname "$0")/../win32/pe-imports.sh"
check_pe_imports "$1" CUI "advapi32 kernel32 msvcrt ntdll ws2_32"
