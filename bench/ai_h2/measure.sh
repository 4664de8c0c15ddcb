#!/usr/bin/env bash
# How soon a whole set's AI names arrive over HTTP/2, as the real services speak it: the
# command line's preview of 35, 169 and 500 tracks against the imitation in imitation.py
# (one TLS connection, parallel streams), at 65 and 280 tokens a second, for both services.
# Prints the time to the first token and to the last (both as the imitation sent them), the
# preview's wall time, and whether every name came back on its own track.
# usage: bench/ai_h2/measure.sh [BUILD_DIR]   (needs openssl and Debian's python3-h2)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cli="$(cd "${1:-$here/../../build}" && pwd)/quillory-cli"
[ -x "$cli" ] || { echo "no quillory-cli in ${1:-build/}: build first" >&2; exit 1; }
if ! /usr/bin/python3 -c 'import h2' 2>/dev/null; then
  sudo_cmd=""; [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get install -y -qq --no-install-recommends python3-h2 >/dev/null
fi
work="$(mktemp -d)"
trap 'kill "${server:-0}" 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

# A CA of the run and a certificate for 127.0.0.1 that it signs.
(cd "$work" &&
  openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj "/CN=bench CA" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign 2>/dev/null &&
  openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=127.0.0.1" 2>/dev/null &&
  printf 'subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n' >ext &&
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -set_serial 7 -days 2 -extfile ext -out server.pem 2>/dev/null)

. "$here/../plain_history.sh"

mkdir "$work/home"
printf '%-7s %6s %6s %11s %10s %10s %s\n' service tracks tok/s "first token" "last token" "wall" "names on their tracks"
for method in claude gemini; do
  for speed in 65 280; do
    rm -f "$work/port"
    /usr/bin/python3 "$here/imitation.py" "$work/server.pem" "$work/server.key" "$work/port" "$speed" 600 >"$work/times" &
    server=$!
    for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
    url="https://127.0.0.1:$(cat "$work/port")"
    for tracks in 35 169 500; do
      : >"$work/times"
      history="$work/history_2024y05m04d_21h00m00s.nml"
      plain_history "$tracks" "$history"
      start=$(date +%s%N)
      HOME="$work/home" SSL_CERT_FILE="$work/ca.pem" ANTHROPIC_API_KEY=sk-ant-bench GEMINI_API_KEY=AIza-bench \
        QUILLORY_ANTHROPIC_URL="$url" QUILLORY_GEMINI_URL="$url" \
        "$cli" preview "$history" --method "$method" --tracks "$tracks" >"$work/names" 2>"$work/log" || true
      end=$(date +%s%N)
      right=0
      for k in $(seq 1 "$tracks"); do
        [ "$(sed -n "${k}p" "$work/names")" = "Fake Artist $k - A Much Longer Song Title Number $k" ] && right=$((right + 1))
      done
      first=$(awk '$1 == "first" { print $2 }' "$work/times" | sort -n | head -1)
      last=$(awk '$1 == "last" { print $2 }' "$work/times" | sort -n | tail -1)
      printf '%-7s %6d %6d %10ss %9ss %9.1fs %d of %d\n' "$method" "$tracks" "$speed" "${first:-?}" "${last:-?}" \
        "$(awk -v s="$start" -v e="$end" 'BEGIN { print (e - s) / 1e9 }')" "$right" "$tracks"
    done
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  done
done
