#!/bin/sh
# Runs a Windows build's test in the Wine prefix and display CTest gave it.
# tools/wine-ctest.sh keeps a pool of booted prefixes, each with an Xvfb
# display of its own, and tells CTest of them as "wine" resources; CTest
# names the one a test holds in CTEST_RESOURCE_GROUP_0_WINE ("id:N,slots:1").
# Without it (a plain ctest run, or the listing of a test program's cases)
# the command keeps the WINEPREFIX and DISPLAY it was given.
# POSIX sh: bash would warn at each start that the tests' locale
# (ru_RU.CP1251, for Wine alone) is not generated.
# Usage: wine-slot.sh COMMAND [ARG...]
set -eu
if [ -n "${CTEST_RESOURCE_GROUP_0_WINE:-}" ] && [ -n "${WINE_SLOT_POOL:-}" ]; then
  slot=${CTEST_RESOURCE_GROUP_0_WINE#id:}
  slot=${slot%%,*}
  # WINEPREFIX=... and DISPLAY=..., written by tools/wine-ctest.sh.
  . "$WINE_SLOT_POOL/$slot.env"
  export WINEPREFIX DISPLAY
fi
exec "$@"
