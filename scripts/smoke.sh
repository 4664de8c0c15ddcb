#!/usr/bin/env bash
# Starts the real window under a real X server: it must show a window titled "Quillory"
# and stay up for a few seconds.
set -uo pipefail
bin="$1"
if [ "$(uname -s)" = "Darwin" ]; then
  echo "smoke run needs Xvfb; skipped on macOS"; exit 0
fi
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" BIN="$bin"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  "$BIN" >"$HOME/out.log" 2>&1 &
  pid=$!
  shown=""
  for _ in $(seq 1 50); do
    if xwininfo -root -tree 2>/dev/null | grep -q "\"Quillory\""; then shown=1; break; fi
    kill -0 $pid 2>/dev/null || break
    sleep 0.2
  done
  sleep 3
  if ! kill -0 $pid 2>/dev/null; then echo "the window exited early:"; cat "$HOME/out.log"; exit 1; fi
  kill $pid; wait $pid 2>/dev/null
  [ -n "$shown" ] || { echo "no window titled Quillory appeared"; cat "$HOME/out.log"; exit 1; }
  echo "window came up and stayed up"
'
