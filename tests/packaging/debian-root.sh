#!/usr/bin/env bash
# Prints the path of a tar of a Debian 12 root that boots under
# systemd-nspawn, with what the booted tests run in it: systemd, a Mosquitto
# broker and its clients, Python for the module simulator, logrotate for the
# package's rotation of the state directory's files, and the libraries
# the sensorctl package depends on. Made once per machine with debootstrap
# (about a minute) into the user's cache beside the Windows libraries
# (tools/cache-entry.sh: ~/.cache/configurator24l01/debian-root/), checked
# at every use, and made again only when the package list changes or the
# entry is found damaged.
# Usage: debian-root.sh
set -euo pipefail
# shellcheck source=tools/cache-entry.sh
source "$(dirname "$0")/../../tools/cache-entry.sh"
packages=(systemd systemd-sysv dbus mosquitto mosquitto-clients python3 logrotate
          libmosquitto1 libmicrohttpd12 libsqlite3-0 libsystemd0)
suite=bookworm
key=$(printf '%s\n' "$suite" "${packages[@]}" | sha256sum | cut -c1-16)
cache=$(cache_root)/debian-root
entry=$cache/$suite-$key

# The mirror this machine's own packages come from.
mirror=$(awk '$1 == "URIs:" { print $2; exit }' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
mirror=${mirror:-http://deb.debian.org/debian}

make_root() {
  local work=$1
  local include
  include=$(IFS=,; echo "${packages[*]}")
  debootstrap --variant=minbase --include="$include" "$suite" "$work/root" "$mirror" >"$work/log" 2>&1 || {
    tail -n 30 "$work/log" >&2
    echo "debian-root.sh: debootstrap of $suite from $mirror failed" >&2
    return 1
  }
  # No apt lists or downloaded packages in the tar: nothing in the tests installs from a mirror.
  rm -rf "$work/root/var/cache/apt/archives/"*.deb "$work/root/var/lib/apt/lists/"*
  tar -C "$work/root" -cf "$work/root.tar" .
  rm -rf "$work/root" "$work/log"
}
cache_entry "$entry" make_root >&2
# Roots made for an older package list are of no more use.
for old in "$cache/$suite"-*; do
  case $old in "$entry"|"$entry".*) ;; *) rm -rf "$old" ;; esac
done
echo "$entry/root.tar"
