#!/usr/bin/env bash
# Prints the path of a tar of a minimal Debian 12 root (debootstrap's
# minbase, what the debian:bookworm-slim image holds), for the image tests
# to import as their base where no registry is reachable. Made once with
# debootstrap into CACHE (about a minute), then reused.
# Usage: debian-base.sh CACHE
set -euo pipefail
cache=$1
suite=bookworm
tar=$cache/debian-$suite-slim-$(dpkg --print-architecture).tar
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
debootstrap --variant=minbase "$suite" "$work/root" "$mirror" >"$work/log" 2>&1 || {
  tail -n 30 "$work/log" >&2
  echo "debian-base.sh: debootstrap of $suite from $mirror failed" >&2
  exit 1
}
# As the slim image: dpkg leaves out documentation, manual pages and
# translations (but the copyright files), and there are no downloaded
# packages and no apt lists (a build step that installs runs apt-get update).
cat >"$work/root/etc/dpkg/dpkg.cfg.d/docker" <<'END'
path-exclude /usr/share/doc/*
path-include /usr/share/doc/*/copyright
path-exclude /usr/share/groff/*
path-exclude /usr/share/info/*
path-exclude /usr/share/linda/*
path-exclude /usr/share/lintian/overrides/*
path-exclude /usr/share/locale/*
path-exclude /usr/share/man/*
END
find "$work/root/usr/share/doc" -mindepth 1 ! -type d ! -name copyright -delete
rm -rf "$work/root/usr/share/"{groff,info,linda,lintian/overrides,locale,man}/*
rm -rf "$work/root/var/cache/apt/archives/"*.deb "$work/root/var/lib/apt/lists/"*
tar -C "$work/root" -cf "$work/root.tar" .
mv "$work/root.tar" "$tar"
echo "$tar"
