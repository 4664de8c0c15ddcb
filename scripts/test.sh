#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (the window smoke run included); as
# root, runs them once more as an unprivileged user.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build="${QUILLORY_BUILD_DIR:-$root/build}"
cd "$build"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)"
bash "$root/scripts/test_unprivileged.sh"
