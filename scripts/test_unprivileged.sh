#!/usr/bin/env bash
# As root, file permissions refuse nothing, so the tests of refused reads and writes skip.
# Run as root, this runs the whole suite once more as an ordinary user made for it, so that
# each of those tests runs somewhere. Anyone else already ran them: it does nothing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${QUILLORY_BUILD_DIR:-$root/build}" && pwd)"
[ "$(id -u)" -eq 0 ] || exit 0
if ! command -v runuser >/dev/null || ! command -v useradd >/dev/null; then
  echo "no runuser or useradd here: the tests were run as root only" >&2
  exit 0
fi
user=quillory-test
id "$user" >/dev/null 2>&1 || useradd --system --user-group --no-create-home --shell /usr/sbin/nologin "$user"
if ! runuser -u "$user" -- test -x "$build/quillory-cli" -a -r "$root/CMakeLists.txt"; then
  echo "the user $user cannot reach $build (a private folder above it): the tests were run as root only" >&2
  exit 0
fi
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
# A temporary folder of its own (gtest reads TEST_TMPDIR): the system's /tmp need not let
# every user write in it.
mkdir "$home/tmp"
chown -R "$user" "$home"
# ctest keeps its logs in the build folder; everything else the tests write goes to temporary folders.
mkdir -p "$build/Testing"
chown -R "$user" "$build/Testing"
echo "The tests once more, as the unprivileged user $user:"
# The window's smoke run needs an X server, which keeps its lock in /tmp whatever TMPDIR says;
# it refuses nothing either way, and ran above.
runuser -u "$user" -- env HOME="$home" TMPDIR="$home/tmp" TEST_TMPDIR="$home/tmp/" \
  ctest --test-dir "$build" --output-on-failure -E '^smoke_window$' -j "$(nproc 2>/dev/null || echo 2)"
