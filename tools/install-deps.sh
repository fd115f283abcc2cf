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
# its manual pages and its shell completion; dpkg-dev also unpacks the Debian
# sources of the Windows build's OpenSSL, libmosquitto and libmicrohttpd
# (tools/windows-libraries.sh); NSIS (makensis) for the Windows setup program;
# for the Raspberry Pi packages, Debian's cross compilers for arm64 and armhf,
# the boards' builds of those libraries and of GoogleTest (multiarch, beside
# the host's) and qemu-user to run the tests; Chromium and python3-websocket
# for the tests of sensorctl's page (driven over the DevTools protocol), and
# the page's chart library, uPlot, packed from the npm registry into a cache
# that the build embeds from (src/sensorctl/http/page/CMakeLists.txt).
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
  clang libclang-rt-14-dev  # tools/fuzz-smoke.sh: libFuzzer with ASan and UBSan; a Wine test's preloaded library
  locales   # the ru_RU source of the locale that the Wine test of Cyrillic text makes for itself
  libbenchmark-dev          # tools/bench-reader.sh
  libmosquitto-dev pkg-config      # sensorctl monitor --mqtt
  libsystemd-dev                   # sensorctl monitor as a systemd service (sd_notify)
  systemd dpkg-dev                 # the unit's systemd-analyze verify; cpack -G DEB's dpkg-shlibdeps
  # tools/windows-libraries.sh: Debian's sources of OpenSSL, libmosquitto and
  # libmicrohttpd (apt-get source, dpkg-source) built for Windows
  debian-archive-keyring perl make
  debootstrap systemd-container    # the package under a booted systemd: a Debian root, systemd-nspawn
  mosquitto mosquitto-clients openssl  # the MQTT tests' broker, subscribers and TLS certificates
  libmicrohttpd-dev                # sensorctl monitor --metrics: the HTTP server
  libsqlite3-dev sqlite3           # sensorctl monitor --history; its tests read the file with the sqlite3 shell
  tcl                              # tools/windows-libraries.sh: SQLite's makefile makes its amalgamation with tclsh
  prometheus                       # the metrics tests' Prometheus server and promtool
  influxdb                         # the line protocol test's InfluxDB server
  nsis                             # cpack -G NSIS: the Windows build's setup program
  git                              # sensorctl --version names the commit; its test reads it too
  lintian                          # the Debian package checked as Debian checks its own
  man-db groff-base                # the manual pages rendered with warnings on (man -l)
  bash-completion                  # sensorctl's completion tried with its helpers in a real bash
  chromium python3-websocket       # the page's tests: a headless browser driven over DevTools
  # The arm64 and armhf presets (a Raspberry Pi's sensorctl): the cross
  # compilers, the boards' libraries and the emulator the tests run under.
  crossbuild-essential-arm64 crossbuild-essential-armhf qemu-user
)
for arch in arm64 armhf; do
  packages+=(libmosquitto-dev:$arch libmicrohttpd-dev:$arch libsystemd-dev:$arch libsqlite3-dev:$arch
             libgtest-dev:$arch libgmock-dev:$arch)
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# npm packs the chart library; a Node.js that brings its own npm is kept.
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  # i386 for Wine; arm64 and armhf for the Raspberry Pi builds' libraries.
  for arch in i386 arm64 armhf; do
    if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      "${sudo_cmd[@]}" dpkg --add-architecture "$arch"
    fi
  done
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
fi

# The page's chart library as the npm registry packs it; the build checks
# its digest before it embeds it (UPLOT_SHA256 there).
uplot_cache=${XDG_CACHE_HOME:-$HOME/.cache}/configurator24l01/npm
if [ ! -s "$uplot_cache/uplot-1.6.32.tgz" ]; then
  mkdir -p "$uplot_cache"
  (cd "$uplot_cache" && npm pack --silent uplot@1.6.32 >/dev/null)
fi
