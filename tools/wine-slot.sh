#!/bin/sh
# Runs a Windows build's test in a Wine prefix and display of its own.
# tools/wine-ctest.sh keeps a pool of booted prefixes, each with an Xvfb
# display, as many as the tests it runs at once, and names the pool in
# WINE_SLOT_POOL; a test takes the first slot that no other test holds
# (a lock on POOL/N.lock, held by this shell for as long as the test runs
# and not passed on to it, so that a process the test leaves behind holds
# no slot). Without a pool (a plain ctest run, or the listing of a test
# program's cases) the command keeps the WINEPREFIX and DISPLAY it was given.
# POSIX sh: bash would warn at each start that the tests' locale
# (ru_RU.CP1251, for Wine alone) is not generated.
# Usage: wine-slot.sh COMMAND [ARG...]
set -eu
if [ -n "${WINE_SLOT_POOL:-}" ]; then
  count=$(cat "$WINE_SLOT_POOL/count")
  while :; do
    slot=0
    while [ "$slot" -lt "$count" ]; do
      exec 9>"$WINE_SLOT_POOL/$slot.lock"
      if flock -n 9; then
        # WINEPREFIX=... and DISPLAY=..., written by tools/wine-ctest.sh.
        . "$WINE_SLOT_POOL/$slot.env"
        export WINEPREFIX DISPLAY
        status=0
        "$@" 9>&- || status=$?
        exit "$status"
      fi
      slot=$((slot + 1))
    done
    # Every slot held: more tests at once than the pool has slots.
    exec 9>&-
    sleep 0.1
  done
fi
exec "$@"
