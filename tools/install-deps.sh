#!/usr/bin/env bash
# Installs what building and testing the configurator needs on Debian 12:
# the native toolchain with GoogleTest, the mingw-w64 i686 cross compilers,
# Wine with 32-bit support, Xvfb and the tools the Wine tests drive it with;
# clang with libFuzzer and Google Benchmark for the reader's fuzzer and benchmark;
# CLI11 and nlohmann-json for sensorctl; libmosquitto and a Mosquitto broker
# for its MQTT output and the tests of it; libmicrohttpd for its metrics
# endpoint and Prometheus (with promtool) for the tests of that; InfluxDB
# for the test of its line protocol; libsystemd for its notifications to
# systemd, with systemd-analyze and dpkg-dev for the tests of its unit and
# package, and debootstrap and systemd-nspawn for its test under a booted
# systemd; lintian, man-db and bash-completion for the tests of the package,
# its manual pages and its shell completion.
# Safe to run again: it only installs what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build googletest libgtest-dev libgmock-dev
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
  wine wine32:i386 wine64 fonts-wine fonts-liberation
  xvfb xauth xdotool imagemagick xxd
  tmux  # sensorctl program: its view on a terminal, read back from a pane
  tzdata   # the time stamps' tests in named zones
  python3  # tools/pty-com-ports.py: the serial tests' pty-backed COM ports
  libcli11-dev nlohmann-json3-dev  # sensorctl: argument parsing and JSON (header-only)
  clang libclang-rt-14-dev  # tools/fuzz-smoke.sh: libFuzzer with ASan and UBSan
  libbenchmark-dev          # tools/bench-reader.sh
  libmosquitto-dev pkg-config      # sensorctl monitor --mqtt
  libsystemd-dev                   # sensorctl monitor as a systemd service (sd_notify)
  systemd dpkg-dev                 # the unit's systemd-analyze verify; cpack -G DEB's dpkg-shlibdeps
  debootstrap systemd-container    # the package under a booted systemd: a Debian root, systemd-nspawn
  mosquitto mosquitto-clients openssl  # the MQTT tests' broker, subscribers and TLS certificates
  libmicrohttpd-dev                # sensorctl monitor --metrics: the HTTP server
  prometheus                       # the metrics tests' Prometheus server and promtool
  influxdb                         # the line protocol test's InfluxDB server
  git                              # sensorctl --version names the commit; its test reads it too
  lintian                          # the Debian package checked as Debian checks its own
  man-db groff-base                # the manual pages rendered with warnings on (man -l)
  bash-completion                  # sensorctl's completion tried with its helpers in a real bash
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
