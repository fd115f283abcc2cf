#!/usr/bin/env bash
# OpenSSL, libmosquitto, libmicrohttpd and SQLite as static libraries for
# i686-w64-mingw32, built from Debian's own source packages: fetched with
# apt-get source (apt checks the signed release files and every file's hash
# against them), Debian's patches applied by dpkg-source, cross-built into
# OUT, and kept there. Each library is rebuilt only when the version it is
# pinned to changes: the version of the host's own package of it (the one
# Debian ships to this machine), or the newest source Debian has when the
# host has none.
#
# The machine's apt configuration is left as it is: the deb-src entries, the
# package lists and apt's cache are private to OUT (the mirrors are the ones
# in the host's sources).
#
# Usage: windows-libraries.sh OUT TOOLCHAIN_FILE
# Prints nothing on success but what it builds; OUT/<name>/ then holds
# include/ and lib/ of each library.
set -euo pipefail
out=$1 toolchain=$(realpath "$2")
jobs=${WINDOWS_LIBRARIES_JOBS:-6}
host=i686-w64-mingw32
mkdir -p "$out"
out=$(cd "$out" && pwd)

# Debian's mirrors as the host names them (deb822 or one-line form).
mirrors() {
  {
    sed -n 's/^URIs:\s*//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | tr ' ' '\n'
    sed -n 's/^deb\s\+\(\[[^]]*\]\s\+\)\?\(\S\+\).*/\2/p' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null
  } | grep . | sort -u
}

apt_dir=$out/apt
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
          -o "Dir::State::status=/var/lib/dpkg/status" -o Debug::NoLocking=1
          -o APT::Sandbox::User=root)
apt_ready=""
private_apt() {
  [ -n "$apt_ready" ] && return
  mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg suite mirror suites
  : >"$apt_dir/sources.list"
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  for mirror in $(mirrors); do
    # Security updates come from the mirror that carries them.
    if [[ $mirror == *security* ]]; then suites=("$codename-security"); else suites=("$codename" "$codename-updates"); fi
    for suite in "${suites[@]}"; do
      echo "deb-src [signed-by=$keyring] $mirror $suite main" >>"$apt_dir/sources.list"
    done
  done
  [ -s "$apt_dir/sources.list" ] || { echo "windows-libraries: no Debian mirror in /etc/apt" >&2; exit 1; }
  apt-get "${apt_opts[@]}" -qq update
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

# Fetches SOURCE=VERSION once, and unpacks it afresh (patches applied) for a
# build; echoes the tree.
unpacked_source() {
  local source=$1 version=$2 folder=$out/src/$1-$2
  if [ ! -f "$folder/.fetched" ]; then
    private_apt
    rm -rf "$folder"
    mkdir -p "$folder"
    (cd "$folder" && apt-get "${apt_opts[@]}" -qq --download-only source "$source=$version" >/dev/null)
    touch "$folder/.fetched"
  fi
  rm -rf "$folder/tree"
  # Without debian-keyring dpkg-source cannot check the .dsc's own
  # signature; apt has checked every file against the signed release.
  (cd "$folder" && dpkg-source --no-check -x ./*.dsc tree >/dev/null)
  echo "$folder/tree"
}

# Runs a build step with its output in OUT/NAME.log, shown when it fails.
logged() {
  local name=$1
  shift
  "$@" >>"$out/$name.log" 2>&1 || { tail -n 40 "$out/$name.log" >&2; echo "windows-libraries: $name failed (see $out/$name.log)" >&2; exit 1; }
}

# Whether OUT/NAME was built as STAMP says already (its version and how).
built() { [ "$(cat "$out/$1/version" 2>/dev/null)" = "$2" ]; }
mark_built() { echo "$2" >"$out/$1/version"; }

build_openssl() {
  local version tree prefix=$out/openssl
  # no-asm: Debian's pic.patch turns the x86 assembly into ELF position-
  # independent code, which a PE object cannot hold; the C code serves.
  # no-capieng: the CryptoAPI engine imports crypt32.dll, which costs every
  # start of sensorctl.exe about 30 ms under Wine; the system's CAs are read
  # on demand instead (port/win32/SystemTrust.cpp).
  local options="mingw no-shared no-tests no-asm no-capieng"
  version=$(pinned_version openssl openssl)
  built openssl "$version ($options)" && return
  echo "windows-libraries: OpenSSL $version"
  tree=$(unpacked_source openssl "$version")
  rm -rf "$prefix" && mkdir -p "$prefix/lib"
  : >"$out/openssl.log"
  logged openssl sh -c "cd '$tree' && ./Configure $options --cross-compile-prefix=$host- && make -j$jobs build_libs"
  cp "$tree/libssl.a" "$tree/libcrypto.a" "$prefix/lib/"
  cp -r "$tree/include" "$prefix/include"
  mark_built openssl "$version ($options)"
}

build_mosquitto() {
  local version tree prefix=$out/mosquitto openssl_version
  version=$(pinned_version mosquitto libmosquitto-dev)
  openssl_version=$(cat "$out/openssl/version")
  built mosquitto "$version+openssl$openssl_version" && return
  echo "windows-libraries: libmosquitto $version"
  tree=$(unpacked_source mosquitto "$version")
  rm -rf "$prefix" "$tree/build-$host" && mkdir -p "$prefix/lib" "$prefix/include"
  : >"$out/mosquitto.log"
  logged mosquitto cmake -S "$tree" -B "$tree/build-$host" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DWITH_BROKER=OFF -DWITH_APPS=OFF -DWITH_CLIENTS=OFF -DWITH_PLUGINS=OFF \
    -DDOCUMENTATION=OFF -DWITH_STATIC_LIBRARIES=ON -DWITH_CJSON=OFF -DWITH_TLS=ON \
    -DOPENSSL_INCLUDE_DIR="$out/openssl/include" -DOPENSSL_SSL_LIBRARY="$out/openssl/lib/libssl.a" \
    -DOPENSSL_CRYPTO_LIBRARY="$out/openssl/lib/libcrypto.a" -DSSL_EAY="$out/openssl/lib/libssl.a" \
    -DLIB_EAY="$out/openssl/lib/libcrypto.a"
  logged mosquitto cmake --build "$tree/build-$host" --target libmosquitto_static -j "$jobs"
  cp "$tree/build-$host/lib/libmosquitto_static.a" "$prefix/lib/libmosquitto.a"
  cp "$tree/include/mosquitto.h" "$tree/include/mqtt_protocol.h" "$prefix/include/"
  mark_built mosquitto "$version+openssl$openssl_version"
}

build_microhttpd() {
  local version tree prefix=$out/microhttpd
  # The library's constructor would start Windows sockets in every process
  # that links it, at every start of every command; without the attribute
  # it starts them itself at the first MHD_start_daemon. No -g: the debug
  # information would make every sensorctl.exe larger to load.
  local options="--disable-shared --enable-static --disable-doc --disable-examples --disable-curl --disable-https --without-gnutls"
  local flags="CFLAGS=-O2 CPPFLAGS=-D_GNUC_ATTR_CONSTR_NOT_SUPPORTED=1"
  version=$(pinned_version libmicrohttpd libmicrohttpd-dev)
  built microhttpd "$version ($options $flags)" && return
  echo "windows-libraries: libmicrohttpd $version"
  tree=$(unpacked_source libmicrohttpd "$version")
  rm -rf "$prefix" && mkdir -p "$prefix/lib" "$prefix/include"
  : >"$out/microhttpd.log"
  logged microhttpd sh -c "cd '$tree' && ./configure --host=$host $options $flags && make -j$jobs -C src/microhttpd"
  cp "$tree/src/microhttpd/.libs/libmicrohttpd.a" "$prefix/lib/"
  cp "$tree/src/include/microhttpd.h" "$prefix/include/"
  mark_built microhttpd "$version ($options $flags)"
}

build_sqlite() {
  local version tree prefix=$out/sqlite
  # The amalgamation (sqlite3.c) made from Debian's source tree by its own
  # makefile (with tclsh), then compiled alone for Windows: the library
  # that the history needs, with no loadable extensions and no debug
  # information (a larger sensorctl.exe loads slower).
  local options="-O2 -DSQLITE_OMIT_LOAD_EXTENSION"
  version=$(pinned_version sqlite3 libsqlite3-dev)
  built sqlite "$version ($options)" && return
  echo "windows-libraries: SQLite $version"
  tree=$(unpacked_source sqlite3 "$version")
  rm -rf "$prefix" && mkdir -p "$prefix/lib" "$prefix/include"
  : >"$out/sqlite.log"
  logged sqlite sh -c "cd '$tree' && ./configure --disable-tcl >/dev/null && make sqlite3.c sqlite3.h"
  logged sqlite $host-gcc $options -c "$tree/sqlite3.c" -o "$tree/sqlite3-$host.o"
  logged sqlite $host-ar rcs "$prefix/lib/libsqlite3.a" "$tree/sqlite3-$host.o"
  cp "$tree/sqlite3.h" "$prefix/include/"
  mark_built sqlite "$version ($options)"
}

build_openssl
build_mosquitto
build_microhttpd
build_sqlite
