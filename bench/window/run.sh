#!/usr/bin/env bash
# The window's stalls while it loads a large history and generates a mockup of every play
# (window_stalls.cpp, built with the project), offscreen. Run by hand (Linux, needs cc):
#
#   bash bench/window/run.sh [BUILD_DIR] [SIZES]     (defaults: build/, "10000 100000")
#
# Each size gets a history and music tree of its own in a temporary folder, made by
# bench/scale/make_history.c, with HOME and QUILLORY_VOLUME_ROOT pointing there.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
sizes="${2:-10000 100000}"
[ -x "$build/window_stalls" ] || { echo "no window_stalls in $build: build it first" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cc -O2 -Wall -Wextra -o "$work/make_history" "$here/../scale/make_history.c"
for n in $sizes; do
  tree="$work/n$n"
  mkdir -p "$tree/home" "$tree/History" "$tree/Volumes"
  history="$tree/History/history_2024y05m04d_20h00m00s.nml"
  "$work/make_history" "$n" "$history" "$tree/Volumes"
  echo "$n plays"
  # The toolkit's own warnings (an offscreen window has no size hints) go aside.
  HOME="$tree/home" QUILLORY_VOLUME_ROOT="$tree/Volumes" QT_QPA_PLATFORM=offscreen \
    timeout 900 "$build/window_stalls" "$history" "$n" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
  links=$(find "$tree/Volumes" -type l | wc -l)
  [ "$links" -eq "$n" ] || echo "note: the generation made $links links for $n plays"
  rm -rf "$tree"
done
