#!/usr/bin/env bash
# Installs what is missing, builds, and starts the window.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build="${QUILLORY_BUILD_DIR:-$root/build}"
if [ -d "$build/Quillory.app" ]; then
  exec "$build/Quillory.app/Contents/MacOS/Quillory"
fi
exec "$build/quillory"
