#!/usr/bin/env bash
# What a small job costs on the command line: `quillory-cli preview` of a 100-track history
# with a local name method, beside `quillory-cli --help` (the program's bare start), in
# alternating runs of the same loop. Run by hand:
#
#   bash bench/cli_start.sh [BUILD_DIR] [RUNS] [METHOD]     (defaults: build/, 30 runs, auto)
#
# Prints the median and the mean wall-clock milliseconds of each, and the ratio of the
# medians. Each run gets an empty HOME, so no settings are read.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-30}"
method="${3:-auto}"
cli="$build/quillory-cli"
[ -x "$cli" ] || { echo "no quillory-cli in $build: build it first" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/home"
export HOME="$work/home"

# A history of 100 distinct tracks, 4 minutes apart.
. "$(dirname "$0")/plain_history.sh"
history="$work/history_2024y05m04d_21h00m00s.nml"
plain_history 100 "$history"

# One timed run in milliseconds (with a fraction); the output is checked, not kept.
time_ms() {
  local start end
  start=$(date +%s%N)
  "$@" >"$work/out" 2>"$work/err"
  end=$(date +%s%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", (e - s) / 1e6 }'
}

# A first run of each, untimed, so that both start from a warm file cache.
"$cli" --help >/dev/null
"$cli" preview "$history" --method "$method" --tracks 100 >"$work/out" 2>/dev/null
[ "$(wc -l <"$work/out")" -eq 100 ] || { echo "the preview did not give 100 names" >&2; exit 1; }

: >"$work/help.ms"
: >"$work/preview.ms"
for _ in $(seq 1 "$runs"); do
  time_ms "$cli" --help >>"$work/help.ms"
  time_ms "$cli" preview "$history" --method "$method" --tracks 100 >>"$work/preview.ms"
done

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mean() { awk '{ s += $1 } END { printf "%.3f\n", s / NR }' "$1"; }

help_median="$(median "$work/help.ms")"
preview_median="$(median "$work/preview.ms")"
printf '%-44s median %8.2f ms   mean %8.2f ms\n' "quillory-cli --help" "$help_median" "$(mean "$work/help.ms")"
printf '%-44s median %8.2f ms   mean %8.2f ms\n' "quillory-cli preview (100 tracks, $method)" "$preview_median" \
  "$(mean "$work/preview.ms")"
awk -v p="$preview_median" -v h="$help_median" -v n="$runs" \
  'BEGIN { printf "preview / --help (medians): %.2f x   (%d runs each)\n", p / h, n }'
