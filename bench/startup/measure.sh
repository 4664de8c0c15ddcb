#!/usr/bin/env bash
# Start-up time of the window: milliseconds from launching `quillory` to its first paint,
# beside the same figure for an empty Qt window built here and started the same way, in
# the same X server, alternating runs; and the CPU time each spent until then. Run by hand
# (Linux, needs xvfb-run and cmake):
#
#   bash bench/startup/measure.sh [BUILD_DIR] [RUNS]      (defaults: build/, 10 runs)
#
# Both programs print the wall-clock time of their first paint on stdout; quillory does so
# when QUILLORY_REPORT_FIRST_PAINT=1. Each run gets an empty HOME, so no settings are read.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-10}"
[ -x "$build/quillory" ] || { echo "no quillory in $build: build it first" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The empty window: the same toolkit start, one plain window of the same size, nothing else.
cat >"$work/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(empty_window LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(empty_window empty_window.cpp)
target_link_libraries(empty_window PRIVATE Qt6::Widgets)
CMAKE
cat >"$work/empty_window.cpp" <<'CPP'
#include <QApplication>
#include <QDateTime>
#include <QWidget>
#include <cstdio>

struct FirstPaint : QObject {
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            std::printf("%lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stdout);
            watched->removeEventFilter(this);
        }
        return false;
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("empty");
    window.resize(600, 840);
    FirstPaint report;
    window.installEventFilter(&report);
    window.show();
    return app.exec();
}
CPP
cmake -S "$work" -B "$work/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/build" >/dev/null

mkdir "$work/home"
export HOME="$work/home" WORK="$work" RUNS="$runs" QUILLORY_REPORT_FIRST_PAINT=1
export QUILLORY="$build/quillory" EMPTY="$work/build/empty_window"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
set -euo pipefail
# Milliseconds from launch to first paint of one program, and the CPU milliseconds that
# all its threads spent until then (from /proc: on a busy machine the wall clock also
# counts waiting for a core). The program is then stopped.
first_paint() {
    local out="$WORK/paint.out" start pid cpu=0 task
    : >"$out"
    start=$(date +%s%3N)
    "$1" >"$out" 2>/dev/null &
    pid=$!
    for _ in $(seq 1 1000); do [ -s "$out" ] && break; sleep 0.01; done
    kill -STOP "$pid" 2>/dev/null || true
    for task in /proc/"$pid"/task/*/schedstat; do cpu=$(( cpu + $(cut -d" " -f1 "$task") )); done
    kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
    [ -s "$out" ] || { echo "no first paint from $1" >&2; exit 1; }
    echo "$(( $(head -n 1 "$out") - start )) $(( cpu / 1000000 ))"
}
# The middle value of the numbers on stdin.
median() { sort -n | awk "{ v[NR] = \$1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }"; }
# One line of figures: the label, the values, their median and the ratio to the empty window.
report() {
    local label=$1 base=$2; shift 2
    local m; m=$(printf "%s\n" "$@" | median)
    echo "  $label $* | median $m ms$( [ -n "$base" ] && awk "BEGIN { printf \", %.2f x the empty window\", $m / $base }")"
}

first_paint "$EMPTY" >/dev/null  # warm the file cache for both before measuring
first_paint "$QUILLORY" >/dev/null
empty_wall=() empty_cpu=() quillory_wall=() quillory_cpu=()
for i in $(seq 1 "$RUNS"); do
    read -r w c < <(first_paint "$EMPTY"); empty_wall+=("$w"); empty_cpu+=("$c")
    read -r w c < <(first_paint "$QUILLORY"); quillory_wall+=("$w"); quillory_cpu+=("$c")
done
ew=$(printf "%s\n" "${empty_wall[@]}" | median)
ec=$(printf "%s\n" "${empty_cpu[@]}" | median)
echo "first paint, ms after launch ($RUNS runs each)"
report "empty Qt window:" "" "${empty_wall[@]}"
report "quillory:       " "$ew" "${quillory_wall[@]}"
echo "CPU ms until first paint, all threads"
report "empty Qt window:" "" "${empty_cpu[@]}"
report "quillory:       " "$ec" "${quillory_cpu[@]}"
'
