#!/usr/bin/env bash
# The native sensorctl as built: at start the loader maps the C library
# alone (libc, its libm, and the loader itself). The C++ runtime is linked in;
# libmosquitto (with libssl and libcrypto), libmicrohttpd (with GnuTLS),
# libsqlite3 and libsystemd are loaded only when monitor --mqtt, --metrics,
# --history (or sensorctl history) or a service manager uses them, so a short command
# does not pay for them (docs/benchmarks.md).
set -euo pipefail
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
echo "needed at start: $needed"
beyond=$(printf '%s\n' $needed | grep -vE '^(libc\.so\.6|libm\.so\.6|ld-linux[-a-z0-9_]*\.so\.[0-9]+)$' || true)
[ -z "$beyond" ] || { echo "FAIL: more than the C library and its loader: $beyond"; exit 1; }
