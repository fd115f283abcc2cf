#!/usr/bin/env bash
# The MQTT sources of the Windows build compile with mingw-w64 and include
# no libmosquitto header (there is none for that build). CLI11 is
# header-only: the host's copy is put alone on the include path.
set -euo pipefail
src=$1
cxx=i686-w64-mingw32-g++-posix
if ! command -v "$cxx" >/dev/null; then
  echo "$cxx is not installed (tools/install-deps.sh)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/include"
ln -s /usr/include/CLI "$work/include/CLI"
for file in MqttCommandLine.cpp MqttUnavailable.cpp; do
  if grep -n 'mosquitto' "$src/sensorctl/mqtt/$file" | grep -n '#include'; then
    echo "$file includes a libmosquitto header" >&2
    exit 1
  fi
  "$cxx" -std=c++17 -Wall -Wextra -Werror -fexec-charset=CP1251 -I "$src" -isystem "$work/include" \
    -c "$src/sensorctl/mqtt/$file" -o "$work/${file%.cpp}.o"
done
echo "MqttCommandLine.cpp and MqttUnavailable.cpp compile for i686 Windows"
