#!/usr/bin/env bash
# sensorctl.exe as shipped: a 32-bit console executable that imports only
# DLLs that every Windows has (the runtime is linked in statically).
set -euo pipefail
exe=$1
dump=$(i686-w64-mingw32-objdump -p "$exe")
fail() { echo "$*" >&2; exit 1; }

grep -q "^Magic.*(PE32)" <<<"$dump" || fail "not a 32-bit executable"
grep -q "^Subsystem.*(Windows CUI)" <<<"$dump" || fail "not a console executable"

system_dlls="advapi32 kernel32 msvcrt user32 winmm"
while read -r dll; do
  name=$(tr '[:upper:]' '[:lower:]' <<<"${dll%.*}")
  grep -qw "$name" <<<"$system_dlls" || fail "imports a DLL that is not one of Windows' own: $dll"
  echo "imports $dll"
done < <(sed -n 's/^\s*DLL Name: //p' <<<"$dump")
