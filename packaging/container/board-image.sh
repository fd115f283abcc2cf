#!/usr/bin/env bash
# The gateway's image for a board, built on this machine with no emulator:
# Debian 12 for the board's architecture by debootstrap's first stage (the
# packages unpacked, none of their programs run), with the libraries the
# board's sensorctl package depends on, that package unpacked into it with
# dpkg -x, the monitor's user added, and the whole added to an image by
# Containerfile.board (no RUN step). As root:
#   packaging/container/board-image.sh build/arm64/sensorctl_0.1.0_arm64.deb sensorctl:0.1.0-arm64
# The architecture is the package's (arm64 or armhf, which is linux/arm/v7).
# DEBIAN_ROOTS (a folder) keeps the board's Debian root between runs;
# PODMAN (words) is the podman command to build with; BUILD_OPTIONS are
# added to its build command.
set -euo pipefail
deb=$1
tag=$2
here=$(cd "$(dirname "$0")" && pwd)
podman=(${PODMAN:-podman})
uid=10001  # as in the Containerfile

arch=$(dpkg-deb --field "$deb" Architecture)
case $arch in
  arm64) platform=linux/arm64 ;;
  armhf) platform=linux/arm/v7 ;;
  amd64) platform=linux/amd64 ;;
  *) echo "board-image.sh: $deb: no image platform for the architecture $arch" >&2; exit 2 ;;
esac
# The package's own dependencies, without versions or alternatives (each is
# one package in Debian 12).
depends=$(dpkg-deb --field "$deb" Depends | tr ',' '\n' | sed 's/[(|].*//; s/ //g' | grep . | paste -sd,)

mirror=$(awk '$1 == "URIs:" { print $2; exit }' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
mirror=${mirror:-http://deb.debian.org/debian}
roots=${DEBIAN_ROOTS:-${XDG_CACHE_HOME:-$HOME/.cache}/configurator24l01/container}
mkdir -p "$roots"
key=$(printf '%s\n' bookworm "$arch" "$depends" | sha256sum | cut -c1-16)
base=$roots/debian-bookworm-$arch-$key.tar
if [ ! -s "$base" ]; then
  making=$(mktemp -d "$roots/making.XXXXXX")
  trap 'rm -rf "$making"' EXIT
  debootstrap --foreign --variant=minbase --arch="$arch" --include="$depends" \
    bookworm "$making/root" "$mirror" >"$making/log" 2>&1 || {
    tail -n 30 "$making/log" >&2
    echo "board-image.sh: debootstrap of bookworm for $arch failed" >&2
    exit 1
  }
  # The first stage leaves its own files, the packages it unpacked and apt's
  # lists. As in Debian's slim images: no documentation, manual pages or
  # translations (but the copyright files), and dpkg told to leave them out.
  r=$making/root
  rm -rf "$r/debootstrap" "$r/var/cache/apt/archives/"*.deb "$r/var/lib/apt/lists/"*
  find "$r/usr/share/doc" -mindepth 1 ! -type d ! -name copyright -delete
  rm -rf "$r/usr/share/"{groff,info,linda,lintian/overrides,locale,man}/*
  printf 'path-exclude /usr/share/%s\n' 'doc/*' 'groff/*' 'info/*' 'linda/*' 'lintian/overrides/*' \
    'locale/*' 'man/*' >"$r/etc/dpkg/dpkg.cfg.d/docker"
  echo 'path-include /usr/share/doc/*/copyright' >>"$r/etc/dpkg/dpkg.cfg.d/docker"
  tar -C "$making/root" -cf "$making/root.tar" .
  rm -f "$roots/debian-bookworm-$arch-"*.tar
  mv "$making/root.tar" "$base"
  rm -rf "$making"
  trap - EXIT
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/root"
tar -C "$work/root" -xf "$base"
dpkg-deb -x "$deb" "$work/root"
find "$work/root/usr/share/doc/sensorctl" -mindepth 1 ! -name copyright -delete
rm -rf "$work/root/usr/share/man/"*
# The accounts base-passwd's configuration would have made, and the
# monitor's user in the group dialout (20).
root=$work/root
cp "$root/usr/share/base-passwd/passwd.master" "$root/etc/passwd"
cp "$root/usr/share/base-passwd/group.master" "$root/etc/group"
sed -i "s/^dialout:x:20:.*/dialout:x:20:sensorctl/" "$root/etc/group"
echo "sensorctl:x:$uid:$uid::/var/lib/sensorctl:/usr/sbin/nologin" >>"$root/etc/passwd"
echo "sensorctl:x:$uid:" >>"$root/etc/group"
install -d -o "$uid" -g "$uid" -m 0750 "$root/var/lib/sensorctl"
install -d -m 1777 "$root/tmp"
tar -C "$root" -cf "$work/root.tar" .
rm -rf "$root"
"${podman[@]}" build --format docker --platform "$platform" ${BUILD_OPTIONS:-} \
  -f "$here/Containerfile.board" -t "$tag" "$work" >&2
echo "$tag"
