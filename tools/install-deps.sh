#!/usr/bin/env bash
# Installs from Debian 12 what building and testing needs, by share:
#
#   install-deps.sh                 every share (what tools/test.sh needs)
#   install-deps.sh window          the configurator built for Windows and run
#                                   under Wine (what tools/run.sh needs)
#   install-deps.sh tool            sensorctl built and tested natively, and
#                                   its Windows libraries (with window: the
#                                   Windows build's tests of sensorctl.exe)
#   install-deps.sh boards          sensorctl cross-built for the Raspberry Pi
#                                   (arm64, armhf) and tested under qemu-user
#   install-deps.sh packaging       its Debian package, under a booted systemd
#                                   too, and the Windows setup program
#
# Shares add up: "install-deps.sh window tool". Each is one array below; a
# package serves every share that lists it. Safe to run again: it only
# installs what is missing, and asks apt nothing when nothing is.
set -euo pipefail

# The configurator for Windows: the mingw-w64 i686 cross compilers (posix
# threads), Wine with 32-bit support, Xvfb and what the run command and the
# window's tests drive and read it with, Python for the simulated module
# (tools/module-sim.py) and the pty-backed COM ports. The Windows tree also
# configures sensorctl.exe and the GoogleTest sources its tests are built
# from: those headers and sources are part of configuring it.
window=(
  cmake ninja-build
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
  # 32-bit Wine alone: every prefix here is win32, and wine64 would add
  # about 30 packages and 110 MB (LLVM for Mesa among them) that no test uses.
  wine wine32:i386 fonts-wine fonts-liberation
  xvfb xauth xdotool imagemagick xxd
  python3
  googletest                       # /usr/src/googletest, cross-built for the Wine tests
  libcli11-dev nlohmann-json3-dev  # sensorctl's argument parsing and JSON (header-only)
)

# sensorctl natively: the toolchain and GoogleTest, its libraries, and what
# its tests run against (a broker, Prometheus, InfluxDB, a terminal); clang
# with libFuzzer and Google Benchmark for the reader's fuzzer and benchmark;
# Debian's sources of OpenSSL, libmosquitto and libmicrohttpd built for
# Windows (tools/windows-libraries.sh: apt-get source, dpkg-source, make).
tool=(
  build-essential cmake ninja-build googletest libgtest-dev libgmock-dev
  python3
  tmux     # sensorctl program: its view on a terminal, read back from a pane
  tzdata   # the time stamps' tests in named zones
  git      # sensorctl --version names the commit; its test reads it too
  libcli11-dev nlohmann-json3-dev  # argument parsing and JSON (header-only)
  libmosquitto-dev pkg-config      # sensorctl monitor --mqtt
  libsystemd-dev                   # sensorctl monitor as a systemd service (sd_notify)
  libmicrohttpd-dev                # sensorctl monitor --metrics: the HTTP server
  mosquitto mosquitto-clients openssl  # the MQTT tests' broker, subscribers and TLS certificates
  libsqlite3-dev sqlite3           # sensorctl monitor --history; its tests read the file with the sqlite3 shell
  tcl                              # tools/windows-libraries.sh: SQLite's makefile makes its amalgamation with tclsh
  prometheus                       # the metrics tests' Prometheus server and promtool
  influxdb                         # the line protocol test's InfluxDB server
  clang libclang-rt-14-dev         # tools/fuzz-smoke.sh: libFuzzer with ASan and UBSan; a Wine test's preloaded library
  locales                          # the ru_RU source of the locale that the Wine test of Cyrillic text makes for itself
  libbenchmark-dev                 # tools/bench-reader.sh
  debian-archive-keyring dpkg-dev perl make  # tools/windows-libraries.sh
  chromium python3-websocket       # the page's tests: a headless browser driven over DevTools
  universal-ctags                  # tests/layout/check-names.sh: the tool's functions and their lengths
)

# The arm64 and armhf presets (a Raspberry Pi's sensorctl): the cross
# compilers, the boards' builds of its libraries and of GoogleTest
# (multiarch, beside the host's) and the emulator the tests run under.
boards=(crossbuild-essential-arm64 crossbuild-essential-armhf qemu-user)
for arch in arm64 armhf; do
  boards+=(libmosquitto-dev:$arch libmicrohttpd-dev:$arch libsystemd-dev:$arch libsqlite3-dev:$arch
           libgtest-dev:$arch libgmock-dev:$arch)
done

# The packages: cpack -G DEB (dpkg-shlibdeps) and the unit's systemd-analyze
# verify; the package under a booted systemd (a debootstrap'd Debian root,
# systemd-nspawn); lintian, the manual pages rendered with warnings on, the
# completion in a real bash; NSIS (makensis) for the Windows setup program;
# logrotate to read the package's rotation as logrotate reads it; the
# gateway's container images and their test (tests/packaging/test_image.py):
# podman to build and run them, with runc (crun cannot set the process
# limits here) and buildah for the multi-stage builds (debootstrap makes
# their Debian bases, qemu-user runs the boards' images' sensorctl).
packaging=(
  systemd dpkg-dev
  debootstrap systemd-container
  lintian
  logrotate
  man-db groff-base
  bash-completion
  nsis
  podman runc buildah qemu-user
)

all_shares=(window tool boards packaging)
shares=("$@")
[ ${#shares[@]} -gt 0 ] || shares=("${all_shares[@]}")

packages=()
for share in "${shares[@]}"; do
  case $share in
    window) packages+=("${window[@]}") ;;
    tool) packages+=("${tool[@]}") ;;
    boards) packages+=("${boards[@]}") ;;
    packaging) packages+=("${packaging[@]}") ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "install-deps.sh: no share \"$share\" (shares: ${all_shares[*]})" >&2; exit 2 ;;
  esac
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  # The foreign architectures the missing packages are of: i386 for Wine,
  # arm64 and armhf for the boards' libraries.
  for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/.*:\(.*\)/\1/p' | sort -u); do
    if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      "${sudo_cmd[@]}" dpkg --add-architecture "$arch"
    fi
  done
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
    --no-install-recommends "${missing[@]}"
fi

# The page's chart library as the npm registry packs it, for every tree that
# configures sensorctl (the window's share's Windows tree too); the build
# checks its digest before it embeds it (UPLOT_SHA256 in
# src/sensorctl/http/CMakeLists.txt).
case " ${shares[*]} " in
  *" window "* | *" tool "*)
    uplot_cache=${XDG_CACHE_HOME:-$HOME/.cache}/configurator24l01/npm
    if [ ! -s "$uplot_cache/uplot-1.6.32.tgz" ]; then
      # npm packs it; a Node.js that brings its own npm is kept.
      if ! command -v npm >/dev/null; then
        DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
          --no-install-recommends npm
      fi
      mkdir -p "$uplot_cache"
      (cd "$uplot_cache" && npm pack --silent uplot@1.6.32 >/dev/null)
    fi
    ;;
esac
