#!/usr/bin/env bash
# Runs the Windows build's tests through Wine under Xvfb.
set -euo pipefail
build_dir=${1:-build/windows}
shift || true
# shellcheck source=tools/wine-env.sh
source "$(dirname "$0")/wine-env.sh" "$build_dir"
trap wine_env_stop EXIT
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error "$@"
