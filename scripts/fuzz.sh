#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ (or $QUILLORY_FUZZ_BUILD_DIR)
# and runs each in turn for SECONDS (default 60). The seed corpus is copied in from the
# project's test fixtures and the real histories beside the repository; what a run finds
# stays in the build folder (crash-* files are written to the current folder by libFuzzer,
# so the script runs each target from inside its own folder).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="${QUILLORY_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="$(nproc 2>/dev/null || echo 2)"
command -v clang++ >/dev/null || { echo "fuzzing needs clang (scripts/setup.sh installs it)" >&2; exit 1; }

CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLORY_FUZZ=ON \
  -DBUILD_TESTING=OFF -DQUILLORY_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_targets -j "$jobs"

# Seeds: every history and text fixture, as they are.
seeds="$build/seeds"
rm -rf "$seeds" && mkdir -p "$seeds"
# The real histories lie beside the repository only on a developer's machine.
for dir in "$root/tests/fixtures" "$root/../shared/fixtures/traktor"; do
  [ -d "$dir" ] && find "$dir" -type f -exec cp {} "$seeds/" \;
done

failed=()
for src in "$root"/fuzz/fuzz_*.cpp; do
  name="$(basename "$src" .cpp)"
  work="$build/runs/$name"
  mkdir -p "$work/corpus"
  # Whole histories feed the history targets, with the pieces of a history as a dictionary;
  # the name and answer targets work line by line and are far quicker on short inputs.
  case "$name" in
    fuzz_history_*) options=(-dict="$root/fuzz/nml.dict") ;;
    *) options=(-max_len=4096) ;;
  esac
  echo "== $name: ${seconds}s"
  # Without a time limit per input a hang would pass as slow; 10 s is far beyond any real input.
  if ! (cd "$work" && "$build/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        "${options[@]}" -print_final_stats=1 corpus "$seeds" 2>"$work/log.txt"); then
    tail -n 60 "$work/log.txt"
    failed+=("$name")
  else
    grep -E "^(stat::number_of_executed_units|Done)" "$work/log.txt" || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $build/runs/<target>/crash-*)" >&2
  exit 1
fi
echo "fuzzing: no finding"
