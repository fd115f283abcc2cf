#!/usr/bin/env bash
# The run command on a fresh machine: a Debian 12 root made with debootstrap
# (nothing else installed; this machine's apt sources), the tree of COMMIT
# copied into it, and in a chroot there "install-deps.sh window" timed (apt's
# share), then "tools/run.sh" until its screenshot of a reading. Then apt's
# plan for each share of tools/install-deps.sh in another fresh root:
# packages (apt-get -s) and bytes to download (apt-get --print-uris).
# As root; the roots are made under WORK and removed at the end.
#
#   tools/bench-first-run.sh [--work DIR] [--plan-only] [COMMIT]   (default HEAD)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
work=/var/tmp/bench-first-run plan_only=0 commit=HEAD
while [ $# -gt 0 ]; do
  case $1 in
    --work) work=$2; shift 2 ;;
    --plan-only) plan_only=1; shift ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) commit=$1; shift ;;
  esac
done
[ "$(id -u)" -eq 0 ] || { echo "bench-first-run.sh: needs root (debootstrap, chroot)" >&2; exit 2; }
mirror=$(awk '$1 == "URIs:" { print $2; exit }' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
mirror=${mirror:-http://deb.debian.org/debian}
mkdir -p "$work"
base=$work/root.tar
if [ ! -s "$base" ]; then
  debootstrap --variant=minbase bookworm "$work/base" "$mirror" >"$work/debootstrap.log" 2>&1
  tar -C "$work/base" -cf "$base" . && rm -rf "$work/base"
fi

mounted=()
unmount_all() {
  local m
  for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null || true; done
  mounted=()
}
trap unmount_all EXIT

# A fresh root from the tar, with this machine's sources and name service.
fresh_root() {
  local root=$1
  unmount_all
  rm -rf "$root" && mkdir -p "$root" && tar -C "$root" -xf "$base"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  rm -f "$root/etc/apt/sources.list"
  cp /etc/apt/sources.list.d/*.sources "$root/etc/apt/sources.list.d/" 2>/dev/null || cp /etc/apt/sources.list "$root/etc/apt/"
  mount -t proc proc "$root/proc" && mounted+=("$root/proc")
}

if [ "$plan_only" = 0 ]; then
  root=$work/run-root
  fresh_root "$root"
  mount --rbind /sys "$root/sys" && mounted+=("$root/sys")
  mount --bind /dev "$root/dev" && mounted+=("$root/dev")
  mount --bind /dev/pts "$root/dev/pts" && mounted=("$root/dev/pts" "${mounted[@]}")
  mkdir -p "$root/src"
  git -C "$here" archive "$commit" | tar -C "$root/src" -x
  echo "bench-first-run: the run command of $(git -C "$here" rev-parse --short "$commit") on a fresh root"
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb bash -c '
    cd /src
    start=$(date +%s%N)
    bash tools/install-deps.sh window >/tmp/install.log 2>&1 || { tail -n 20 /tmp/install.log; exit 1; }
    apt=$(date +%s%N)
    bash tools/run.sh >/tmp/run.log 2>&1 || { tail -n 20 /tmp/run.log; exit 1; }
    end=$(date +%s%N)
    tail -n 1 /tmp/run.log
    tenths() { local t=$((($2 - $1) / 100000000)); echo "$((t / 10)).$((t % 10)) s"; }
    echo "apt (install-deps.sh window): $(tenths "$start" "$apt")"
    echo "the whole run command: $(tenths "$start" "$end")"'
fi

root=$work/plan-root
fresh_root "$root"
sed -n '/^window=(/,/^all_shares=/p' "$here/tools/install-deps.sh" >"$root/shares.sh"
echo "bench-first-run: apt's plan for each share, in a fresh root"
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin bash -c '
  set -e
  for arch in i386 arm64 armhf; do dpkg --add-architecture $arch; done
  apt-get -qq update
  source /shares.sh
  plan() {
    local name=$1 count bytes
    shift
    count=$(apt-get -s install --no-install-recommends "$@" | grep -c "^Inst ")
    bytes=$(apt-get --print-uris -qq install --no-install-recommends "$@" | awk "{ s += \$3 } END { printf \"%.1f\", s / 1e6 }")
    printf "  %-20s %4d packages, %7s MB to download\n" "$name" "$count" "$bytes"
  }
  plan window "${window[@]}"
  plan tool "${tool[@]}"
  plan "window tool" "${window[@]}" "${tool[@]}"
  plan boards "${boards[@]}"
  plan packaging "${packaging[@]}"
  plan "all (no share named)" "${window[@]}" "${tool[@]}" "${boards[@]}" "${packaging[@]}"'
unmount_all
rm -rf "$work/run-root" "$work/plan-root"
