#!/usr/bin/env bash
# How quillory-cli's jobs grow with the history, beside the least work each needs on the disk.
# Run by hand (Linux, needs cc and bash 5):
#
#   bash bench/scale/run.sh [BUILD_DIR] [SIZES] [ROUNDS]   (defaults: build/, "1000 10000 100000", 5)
#
# For each size it writes a synthetic history of that many plays in Traktor's layout, and the
# music tree it plays, into a temporary folder (make_history.c); HOME and QUILLORY_VOLUME_ROOT
# point there. Then, in alternating rounds, each job of quillory-cli beside its floor
# (floor.c): `generate` and `preview --method auto` of every play, and `cleanup --dry` of the
# folder once a mockup is there. Each run is measured from outside (measure.c): wall time and
# the peak resident size of the process. Every generation starts from a tree without links or
# mockups; putting the tree back is not measured.
#
# Prints per size and job the medians of both, the median of the pairwise ratios, and the peak
# memory beside the history's size; then the growth exponent of each job's time between
# consecutive sizes, log(t_b / t_a) / log(b / a): 1 is linear.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
sizes="${2:-1000 10000 100000}"
rounds="${3:-5}"
cli="$build/quillory-cli"
[ -x "$cli" ] || { echo "no quillory-cli in $build: build it first" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for program in make_history floor measure; do
  cc -O2 -Wall -Wextra -o "$work/bin/$program" "$here/$program.c"
done
bin="$work/bin"
name="history_2024y05m04d_20h00m00s.nml"
declare -A label=([generate]="generate" [preview]="preview auto" [cleanup]="cleanup --dry")

# One measured run: "WALL PEAK_KB" appended to the file $1; a run that fails stops the benchmark.
run() {
  local into=$1; shift
  local wall rss status
  read -r wall rss status < <("$bin/measure" "$work/out" "$work/err" "$@")
  if [ "$status" != 0 ]; then
    echo "failed ($status): $*" >&2
    tail -5 "$work/err" >&2
    exit 1
  fi
  echo "$wall $rss" >>"$into"
}

# The tree as make_history left it: no links, no mockups, nothing of the floor's.
reset_tree() {
  find "$tree/Volumes" -type l -delete
  find "$tree/History" -mindepth 1 ! -name "$name" -exec rm -rf {} +
  rm -rf "$tree/floor" && mkdir "$tree/floor"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column_of() { awk -v c="$2" '{ print $c }' "$1"; }
# The median of quillory's time over the floor's, run by run.
ratio() { paste -d' ' <(column_of "$1" 1) <(column_of "$2" 1) | awk '{ print $1 / $2 }' | median; }

notes=()
printf '%-8s %-16s %10s %10s %8s %12s %10s %10s %8s\n' plays job "quillory s" "floor s" ratio \
  "quillory MB" "floor MB" "history MB" "mem/hist"
for n in $sizes; do
  tree="$work/n$n"
  mkdir -p "$tree/home" "$tree/History" "$tree/Volumes" "$tree/floor"
  history="$tree/History/$name"
  "$bin/make_history" "$n" "$history" "$tree/Volumes"
  export HOME="$tree/home" QUILLORY_VOLUME_ROOT="$tree/Volumes"
  history_mb=$(awk -v b="$(stat -c %s "$history")" 'BEGIN { printf "%.1f", b / 1048576 }')
  m="$work/m$n"
  mkdir "$m"

  for _ in $(seq 1 "$rounds"); do
    reset_tree
    run "$m/generate.q" "$cli" generate "$history" --method auto --tracks "$n" --seed 1
    # A job that did less is no figure of the whole: each play gets a link of its own.
    links=$(find "$tree/Volumes" -type l | wc -l)
    [ "$links" -eq "$n" ] || notes+=("$n plays: quillory-cli generate made $links links")
    reset_tree
    run "$m/generate.f" "$bin/floor" generate "$history" "$tree/Volumes" "$tree/floor"
  done
  for _ in $(seq 1 "$rounds"); do
    run "$m/preview.q" "$cli" preview "$history" --method auto --tracks "$n" --seed 1
    [ "$(wc -l <"$work/out")" -eq "$n" ] || { echo "the preview did not give $n names" >&2; exit 1; }
    run "$m/preview.f" "$bin/floor" preview "$history"
  done
  reset_tree
  "$cli" generate "$history" --method auto --tracks "$n" --seed 1 >/dev/null 2>&1
  "$bin/floor" generate "$history" "$tree/Volumes" "$tree/floor" >/dev/null
  for _ in $(seq 1 "$rounds"); do
    run "$m/cleanup.q" "$cli" cleanup "$tree/History" --dry
    run "$m/cleanup.f" "$bin/floor" cleanup "$tree/floor/mockup.sidecar"
  done

  for job in generate preview cleanup; do
    q="$m/$job.q" f="$m/$job.f"
    q_mb=$(column_of "$q" 2 | median | awk '{ printf "%.0f", $1 / 1024 }')
    printf '%-8s %-16s %10.3f %10.3f %7.1fx %12s %10.0f %10s %7.1fx\n' "$n" \
      "${label[$job]}" \
      "$(column_of "$q" 1 | median)" "$(column_of "$f" 1 | median)" "$(ratio "$q" "$f")" "$q_mb" \
      "$(column_of "$f" 2 | median | awk '{ print $1 / 1024 }')" "$history_mb" "$(awk -v q="$q_mb" -v h="$history_mb" 'BEGIN { print q / h }')"
  done
  rm -rf "$tree"
done

printf 'note: %s\n' "${notes[@]}" | sort -u | sed '/^note: $/d'
echo
echo "growth exponent of the time, log(t_b / t_a) / log(b / a)"
prev=""
for n in $sizes; do
  if [ -n "$prev" ]; then
    for job in generate preview cleanup; do
      for who in q f; do
        a=$(column_of "$work/m$prev/$job.$who" 1 | median) b=$(column_of "$work/m$n/$job.$who" 1 | median)
        printf '  %-14s %-9s %s -> %s plays: %.2f\n' "${label[$job]}" "$([ "$who" = q ] && echo quillory || echo floor)" \
          "$prev" "$n" "$(awk -v a="$a" -v b="$b" -v x="$prev" -v y="$n" 'BEGIN { print log(b / a) / log(y / x) }')"
      done
    done
  fi
  prev=$n
done
