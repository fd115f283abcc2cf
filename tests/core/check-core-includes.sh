#!/usr/bin/env bash
# The portable core includes no Windows header and nothing of the Win32
# layer: the core is built natively too, and win32/ depends on core/ only.
# Usage: check-core-includes.sh SRC_DIR
set -euo pipefail
src=$1
bad=$(grep -nE '^\s*#\s*include\s*[<"]([^">]*/)?(windows|winuser|winbase|commctrl|richedit|uxtheme|vsstyle|mmsystem)\.h[">]|^\s*#\s*include\s*"win32/' \
  -r "$src/core" || true)
if [ -n "$bad" ]; then
  echo "core/ reaches the platform:"
  echo "$bad"
  exit 1
fi
echo "ok: $(ls "$src/core" | wc -l) files in core/, none includes a Windows or win32/ header"
