#!/usr/bin/env bash
# Prints the path of a tar of a Debian 12 root that boots under
# systemd-nspawn, with what the booted tests run in it: systemd, a Mosquitto
# broker and its clients, Python for the module simulator, and the libraries
# the sensorctl package depends on. Made once with debootstrap into CACHE
# (about a minute) and made again only when the package list changes.
# Usage: debian-root.sh CACHE
set -euo pipefail
cache=$1
packages=(systemd systemd-sysv dbus mosquitto mosquitto-clients python3
          libmosquitto1 libmicrohttpd12 libsqlite3-0 libsystemd0)
suite=bookworm
key=$(printf '%s\n' "$suite" "${packages[@]}" | sha256sum | cut -c1-16)
tar=$cache/debian-$suite-$key.tar
if [ -s "$tar" ]; then
  echo "$tar"
  exit 0
fi

# The mirror this machine's own packages come from.
mirror=$(awk '$1 == "URIs:" { print $2; exit }' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
mirror=${mirror:-http://deb.debian.org/debian}

mkdir -p "$cache"
work=$(mktemp -d "$cache/making.XXXXXX")
trap 'rm -rf "$work"' EXIT
include=$(IFS=,; echo "${packages[*]}")
debootstrap --variant=minbase --include="$include" "$suite" "$work/root" "$mirror" >"$work/log" 2>&1 || {
  tail -n 30 "$work/log" >&2
  echo "debian-root.sh: debootstrap of $suite from $mirror failed" >&2
  exit 1
}
# No apt lists or downloaded packages in the tar: nothing in the tests installs from a mirror.
rm -rf "$work/root/var/cache/apt/archives/"*.deb "$work/root/var/lib/apt/lists/"*
tar -C "$work/root" -cf "$work/root.tar" .
# Roots made for an older package list are of no more use.
rm -f "$cache"/debian-"$suite"-*.tar
mv "$work/root.tar" "$tar"
echo "$tar"
