#!/usr/bin/env bash
# Configures and builds into build/ (or $QUILLORY_BUILD_DIR). Extra arguments go to cmake.
# With CI=true, a warning fails the build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUILLORY_BUILD_DIR:-$root/build}"
jobs="$(nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)"
prefix_args=()
if [ "$(uname -s)" = "Darwin" ] && command -v brew >/dev/null; then
  prefix_args=(-DCMAKE_PREFIX_PATH="$(brew --prefix qt)")
fi
# CI keeps the build free of warnings by refusing it when there is one.
warnings_fail=OFF
[ "${CI:-}" != true ] || warnings_fail=ON
prefix_args+=(-DCMAKE_COMPILE_WARNING_AS_ERROR="$warnings_fail")
cmake -S "$root" -B "$build" "${prefix_args[@]}" "$@" >/dev/null
cmake --build "$build" -j "$jobs"
