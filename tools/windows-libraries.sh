#!/usr/bin/env bash
# The static libraries of the Windows build that Debian has no mingw-w64
# packages of (OpenSSL, libmosquitto, libmicrohttpd, SQLite), built for
# i686-w64-mingw32 from Debian's own source packages: fetched with
# apt-get source (apt checks the signed release files and every file's hash
# against them) and Debian's patches applied by dpkg-source.
#
# Each is built once per machine into the user's cache (tools/cache-entry.sh:
# ~/.cache/configurator24l01/windows-libraries/), in an entry keyed by what
# the build depends on: the Debian source version it is pinned to (the
# version of the host's own package of it, or the newest source Debian has
# when the host has none), its build options and recipe below, the compiler
# and the libraries it is built against. Every build tree and clone then
# copies that entry; an entry left half-made or damaged is made again.
#
# The machine's apt configuration is left as it is: the deb-src entries, the
# package lists and apt's cache are private to the cache folder (the mirrors
# are the ones in the host's sources).
#
# Usage: windows-libraries.sh OUT TOOLCHAIN_FILE NAME...
# Makes OUT/NAME/ hold include/ and lib/ of each library NAME (touched only
# when they change) and its Debian version in OUT/NAME/version. Prints
# nothing but what it builds or copies.
#
# A library is a block below: its Debian source package, the binary package
# whose version pins it, the libraries it needs, its options, and a
# NAME_build function that builds it in a source tree and installs it into
# a prefix. cmake/WindowsLibraries.cmake then names its files.
set -euo pipefail
out=$1 toolchain=$(realpath "$2")
shift 2
jobs=${WINDOWS_LIBRARIES_JOBS:-6}
host=i686-w64-mingw32
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/cache-entry.sh
source "$here/cache-entry.sh"
cache=$(cache_root)/windows-libraries
mkdir -p "$out" "$cache"
out=$(cd "$out" && pwd)

# -- the libraries -------------------------------------------------------

# OpenSSL (libssl, libcrypto).
# no-asm: Debian's pic.patch turns the x86 assembly into ELF position-
# independent code, which a PE object cannot hold; the C code serves.
# no-capieng: the CryptoAPI engine imports crypt32.dll, which costs every
# start of sensorctl.exe about 30 ms under Wine; the system's CAs are read
# on demand instead (port/win32/SystemTrust.cpp).
# OPENSSL_SYS_WIN_CORE: cryptlib.c alone reads it, and then neither asks
# the window station whether it runs as a service nor shows a fatal error
# in a message box (it writes it to standard error, as in a console): both
# are USER32 calls, and importing USER32 costs each start of a console tool
# that never opens a window about 21 ms under Wine.
openssl_source=openssl openssl_pin=openssl openssl_needs=""
openssl_options="mingw no-shared no-tests no-asm no-capieng -DOPENSSL_SYS_WIN_CORE"
openssl_build() {
  local tree=$1 prefix=$2
  (cd "$tree" && ./Configure $openssl_options --cross-compile-prefix=$host- && make -j"$jobs" build_libs)
  mkdir -p "$prefix/lib"
  cp "$tree/libssl.a" "$tree/libcrypto.a" "$prefix/lib/"
  cp -r "$tree/include" "$prefix/include"
}

# libmosquitto, with TLS through OpenSSL.
mosquitto_source=mosquitto mosquitto_pin=libmosquitto-dev mosquitto_needs="openssl"
mosquitto_options="-DCMAKE_BUILD_TYPE=Release -DWITH_BROKER=OFF -DWITH_APPS=OFF -DWITH_CLIENTS=OFF
  -DWITH_PLUGINS=OFF -DDOCUMENTATION=OFF -DWITH_STATIC_LIBRARIES=ON -DWITH_CJSON=OFF -DWITH_TLS=ON"
mosquitto_build() {
  local tree=$1 prefix=$2 openssl=$3
  # shellcheck disable=SC2086
  cmake -S "$tree" -B "$tree/build-$host" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" $mosquitto_options \
    -DOPENSSL_INCLUDE_DIR="$openssl/include" -DOPENSSL_SSL_LIBRARY="$openssl/lib/libssl.a" \
    -DOPENSSL_CRYPTO_LIBRARY="$openssl/lib/libcrypto.a" -DSSL_EAY="$openssl/lib/libssl.a" \
    -DLIB_EAY="$openssl/lib/libcrypto.a"
  cmake --build "$tree/build-$host" --target libmosquitto_static -j "$jobs"
  mkdir -p "$prefix/lib" "$prefix/include"
  cp "$tree/build-$host/lib/libmosquitto_static.a" "$prefix/lib/libmosquitto.a"
  cp "$tree/include/mosquitto.h" "$tree/include/mqtt_protocol.h" "$prefix/include/"
}

# libmicrohttpd, without HTTPS.
# The library's constructor would start Windows sockets in every process
# that links it, at every start of every command; without the attribute it
# starts them itself at the first MHD_start_daemon. No -g: the debug
# information would make every sensorctl.exe larger to load.
microhttpd_source=libmicrohttpd microhttpd_pin=libmicrohttpd-dev microhttpd_needs=""
microhttpd_options="--disable-shared --enable-static --disable-doc --disable-examples --disable-curl
  --disable-https --without-gnutls CFLAGS=-O2 CPPFLAGS=-D_GNUC_ATTR_CONSTR_NOT_SUPPORTED=1"
microhttpd_build() {
  local tree=$1 prefix=$2
  # shellcheck disable=SC2086
  (cd "$tree" && ./configure --host=$host $microhttpd_options && make -j"$jobs" -C src/microhttpd)
  mkdir -p "$prefix/lib" "$prefix/include"
  cp "$tree/src/microhttpd/.libs/libmicrohttpd.a" "$prefix/lib/"
  cp "$tree/src/include/microhttpd.h" "$prefix/include/"
}

# SQLite, for the history: the amalgamation (sqlite3.c) made from Debian's
# source tree by its own makefile (with tclsh), then compiled alone for
# Windows, with no loadable extensions and no debug information (a larger
# sensorctl.exe loads slower).
sqlite_source=sqlite3 sqlite_pin=libsqlite3-dev sqlite_needs=""
sqlite_options="-O2 -DSQLITE_OMIT_LOAD_EXTENSION"
sqlite_build() {
  local tree=$1 prefix=$2
  (cd "$tree" && ./configure --disable-tcl >/dev/null && make sqlite3.c sqlite3.h)
  # shellcheck disable=SC2086
  $host-gcc $sqlite_options -c "$tree/sqlite3.c" -o "$tree/sqlite3-$host.o"
  mkdir -p "$prefix/lib" "$prefix/include"
  $host-ar rcs "$prefix/lib/libsqlite3.a" "$tree/sqlite3-$host.o"
  cp "$tree/sqlite3.h" "$prefix/include/"
}

# -- Debian's sources ------------------------------------------------------

# What fetching and building need, from the tool's share of install-deps.sh
# (a machine set up for the window alone has none of it).
needs_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null ||
      { echo "windows-libraries: needs $tool (bash tools/install-deps.sh tool installs it)" >&2; exit 1; }
  done
}

# Debian's mirrors as the host names them (deb822 or one-line form).
mirrors() {
  {
    sed -n 's/^URIs:\s*//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | tr ' ' '\n'
    sed -n 's/^deb\s\+\(\[[^]]*\]\s\+\)\?\(\S\+\).*/\2/p' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null
  } | grep . | sort -u
}

apt_dir=$cache/apt
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
          -o "Dir::State::status=/var/lib/dpkg/status" -o Debug::NoLocking=1
          -o APT::Sandbox::User=root)
# apt-get on the private lists, one at a time across builds (apt's own locks are off).
private_apt_get() { flock "$apt_dir.lock" apt-get "${apt_opts[@]}" "$@"; }
apt_ready=""
private_apt() {
  [ -n "$apt_ready" ] && return
  mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg mirror suites codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  : >"$apt_dir/sources.list.new"
  for mirror in $(mirrors); do
    # Security updates come from the mirror that carries them.
    if [[ $mirror == *security* ]]; then suites=("$codename-security"); else suites=("$codename" "$codename-updates"); fi
    for suite in "${suites[@]}"; do
      echo "deb-src [signed-by=$keyring] $mirror $suite main" >>"$apt_dir/sources.list.new"
    done
  done
  [ -s "$apt_dir/sources.list.new" ] || { echo "windows-libraries: no Debian mirror in /etc/apt" >&2; exit 1; }
  mv "$apt_dir/sources.list.new" "$apt_dir/sources.list"
  private_apt_get -qq update
  apt_ready=1
}

# The pinned version of a source package: the host's binary package of it,
# else the newest source in Debian.
pinned_version() {
  local source=$1 binary=$2 version
  version=$(dpkg-query -W -f='${db:Status-Abbrev} ${source:Version}\n' "$binary" 2>/dev/null |
            sed -n 's/^ii \+//p' | head -n1 || true)
  if [ -z "$version" ]; then
    private_apt
    version=$(apt-cache "${apt_opts[@]}" showsrc "$source" | sed -n 's/^Version: //p' | sort -V | tail -n1)
  fi
  [ -n "$version" ] || { echo "windows-libraries: no version of $source found" >&2; exit 1; }
  echo "$version"
}

# The files of SOURCE=VERSION as apt fetched them, into a cache entry.
fetch_source() {
  local source=$1 version=$2 dir=$3
  needs_tools dpkg-source
  private_apt
  (cd "$dir" && private_apt_get -qq --download-only source "$source=$version" >/dev/null)
}

# -- building --------------------------------------------------------------

# build_into NAME VERSION SOURCES [NEED_ENTRY...] PREFIX: builds NAME into
# the new entry PREFIX from a fresh tree of its source; its log is kept
# beside the entries and shown when the build fails.
build_into() {
  local name=$1 version=$2 sources=$3 prefix=${*: -1} work log
  log=${prefix%.tmp.*}.log
  shift 3
  set -- "${@:1:$#-1}"  # the needs' entries
  needs_tools dpkg-source perl make
  echo "windows-libraries: building $name $version (log $log)"
  # The tree inside the new entry: a build that is killed leaves it to be removed with it.
  work=$prefix/.work
  mkdir -p "$work"
  # Without debian-keyring dpkg-source cannot check the .dsc's own
  # signature; apt has checked every file against the signed release.
  # (A subshell that stops at the first failing step of the recipe.)
  local status=0
  set +e
  (set -e; dpkg-source --no-check -x "$sources"/*.dsc "$work/tree"; "${name}_build" "$work/tree" "$prefix" "$@") \
    >"$log" 2>&1
  status=$?
  set -e
  rm -rf "$work"
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "windows-libraries: $name failed (see $log)" >&2
    return 1
  fi
  echo "$version" >"$prefix/version"
}

# The cache entry of NAME, made ready with what it needs; its path in
# entry_of[NAME].
declare -A entry_of
ready() {
  local name=$1 source_var=${1}_source pin_var=${1}_pin needs_var=${1}_needs options_var=${1}_options
  [ -n "${entry_of[$name]:-}" ] && return
  if ! declare -F "${name}_build" >/dev/null; then
    echo "windows-libraries: no library \"$name\"" >&2
    exit 2
  fi
  local need need_entries=() version key sources
  for need in ${!needs_var}; do
    ready "$need"
    need_entries+=("${entry_of[$need]}")
  done
  version=$(pinned_version "${!source_var}" "${!pin_var}")
  sources=$cache/sources/${!source_var}_${version//:/%}
  cache_entry "$sources" fetch_source "${!source_var}" "$version"
  # What the build depends on, each need by its own key.
  key=$({
    echo "$name ${!source_var} $version"
    echo "${!options_var}"
    declare -f "${name}_build"
    "$(sed -n 's/^set(CMAKE_C_COMPILER \(.*\))/\1/p' "$toolchain")" --version | head -n1
    for need in "${need_entries[@]}"; do basename "$need"; done
  } | sha256sum | cut -c1-16)
  entry_of[$name]=$cache/$name-$key
  cache_entry "${entry_of[$name]}" build_into "$name" "$version" "$sources" "${need_entries[@]}"
}

# OUT/NAME as the entry has it; left alone (and its files' times too, so
# that nothing links again) when it is so already.
copy_out() {
  local name=$1 entry=${entry_of[$1]}
  if cmp -s "$entry/MANIFEST" "$out/$name/MANIFEST" && cache_entry_ok "$out/$name"; then
    return
  fi
  echo "windows-libraries: $name $(cat "$entry/version") from $entry"
  rm -rf "$out/$name.new"
  cp -r "$entry" "$out/$name.new"
  rm -rf "$out/$name"
  mv "$out/$name.new" "$out/$name"
}

[ $# -gt 0 ] || { echo "usage: windows-libraries.sh OUT TOOLCHAIN_FILE NAME..." >&2; exit 2; }
for name in "$@"; do
  ready "$name"
  copy_out "$name"
done
