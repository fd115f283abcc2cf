#!/usr/bin/env bash
# The gateway's images for amd64, arm64 and arm/v7 from this checkout, all
# built on an amd64 machine (the boards' with no emulator, see
# board-image.sh), and the manifest list that names them: NAME:VERSION
# (NAME:VERSION-amd64, -arm64 and -armv7 each). As root, from anywhere:
#   packaging/container/build-images.sh [NAME]       (default localhost/sensorctl)
#   podman manifest push --all NAME:VERSION docker://REGISTRY/sensorctl:VERSION
# PODMAN (words) is the podman command; BUILD_OPTIONS are added to each
# podman build (such as --build-arg BASE=... --network host); JOBS limits the
# compilers' parallel jobs; BOARD_BUILD is where the boards' packages are
# cross-built (default build/container-boards in the checkout).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
name=${1:-localhost/sensorctl}
podman=(${PODMAN:-podman})
version=$(sed -n 's/^project([^ ]* VERSION \([0-9][0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
boards=${BOARD_BUILD:-$source/build/container-boards}
jobs=${JOBS:+-j$JOBS}

"${podman[@]}" build --format docker ${BUILD_OPTIONS:-} ${JOBS:+--build-arg JOBS=$JOBS} \
  -f "$here/Containerfile" -t "$name:$version-amd64" "$source" >&2

# The boards' packages: sensorctl alone, as the arm64 and armhf presets build it.
for board in arm64:aarch64-linux-gnu:arm64 armhf:arm-linux-gnueabihf:armv7; do
  IFS=: read -r arch triplet suffix <<<"$board"
  build=$boards/$arch
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$source/cmake/$triplet.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCONFIGURATOR_BUILD_TESTS=OFF -DCONFIGURATOR_BUILD_WINDOW=OFF >&2
  cmake --build "$build" --target sensorctl sensorctl_docs $jobs >&2
  rm -rf "$build/packages"
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build/packages" >&2
  bash "$here/board-image.sh" "$build/packages/sensorctl_${version}_$arch.deb" "$name:$version-$suffix" >/dev/null
done

if "${podman[@]}" manifest exists "$name:$version"; then
  "${podman[@]}" manifest rm "$name:$version" >/dev/null
fi
"${podman[@]}" manifest create "$name:$version" >/dev/null
for suffix in amd64 arm64 armv7; do
  "${podman[@]}" manifest add "$name:$version" "containers-storage:$name:$version-$suffix" >/dev/null
done
echo "$name:$version"
