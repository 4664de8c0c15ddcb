#!/usr/bin/env bash
# Start-up time of the window: milliseconds from launching `quillory` to its first paint,
# beside the same figure for an empty Qt window and for that window with one label (the
# floor of any window that draws text), both built here and started the same way, in the
# same X server, alternating runs; and the CPU time each spent until then. Run by hand
# (Linux, needs xvfb-run, cmake and bash 5):
#
#   bash bench/startup/measure.sh [BUILD_DIR] [RUNS]      (defaults: build/, 10 runs)
#
# All three programs print, on their first paint, the wall-clock time (microseconds since the
# epoch) and the CPU time all their threads have spent (microseconds), then end at once,
# through the same code (src/app/first_paint_report.h); quillory does so when
# QUILLORY_REPORT_FIRST_PAINT=1. Nothing is polled: what a program does after its first
# paint is in neither figure. Each run gets an empty HOME, so no settings are read.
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
add_executable(label_window empty_window.cpp)
target_compile_definitions(label_window PRIVATE WITH_LABEL)
foreach(window empty_window label_window)
  target_link_libraries(${window} PRIVATE Qt6::Widgets)
  # The same report of the first paint as quillory's.
  target_include_directories(${window} PRIVATE "${QUILLORY_SOURCES}")
endforeach()
CMAKE
cat >"$work/empty_window.cpp" <<'CPP'
#include "app/first_paint_report.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("empty");
    // quillory's size on this X server's 1280x1024 screen: as wide, and 60 pixels less than
    // the screen up to 920.
    window.resize(600, 920);
#ifdef WITH_LABEL
    // One line of text: the fonts are found, loaded and shaped before the first paint.
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Drop a Traktor history here")));
#endif
    quillory::ui::FirstPaintReport report;
    window.installEventFilter(&report);
    window.show();
    return app.exec();
}
CPP
cmake -S "$work" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DQUILLORY_SOURCES="$root/src" >/dev/null
cmake --build "$work/build" >/dev/null

mkdir "$work/home"
export HOME="$work/home" WORK="$work" RUNS="$runs" QUILLORY_REPORT_FIRST_PAINT=1
export QUILLORY="$build/quillory" EMPTY="$work/build/empty_window" LABEL="$work/build/label_window"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
set -euo pipefail
# Milliseconds from launch to first paint of one program, and the CPU milliseconds that
# all its threads spent until then (on a busy machine the wall clock also counts waiting
# for a core). A watchdog, started before the clock, stops a program that never paints.
first_paint() {
    local out="$WORK/paint.out" pidfile="$WORK/paint.pid" start paint cpu watchdog
    : >"$out"
    : >"$pidfile"
    ( sleep 10; [ -s "$pidfile" ] && kill -KILL "$(cat "$pidfile")" ) >/dev/null 2>&1 &
    watchdog=$!
    start=${EPOCHREALTIME/[.,]/}
    "$1" >"$out" 2>/dev/null &
    echo $! >"$pidfile"
    wait $! || true
    kill "$watchdog" 2>/dev/null; wait "$watchdog" 2>/dev/null || true
    read -r paint cpu <"$out" || { echo "no first paint from $1" >&2; exit 1; }
    echo "$(( (paint - start) / 1000 )) $(( cpu / 1000 ))"
}
# The middle value of the numbers on stdin.
median() { sort -n | awk "{ v[NR] = \$1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }"; }
# One line of figures: the label, the values, their median and the ratios to the medians of
# the empty and of the one-label window, when given.
report() {
    local label=$1 base=$2 text_base=$3; shift 3
    local m; m=$(printf "%s\n" "$@" | median)
    echo "  $label $* | median $m ms$( [ -n "$base" ] && awk "BEGIN { printf \", %.2f x the empty window\", $m / $base }")$( [ -n "$text_base" ] && awk "BEGIN { printf \", %.2f x the one-label window\", $m / $text_base }")"
}

first_paint "$EMPTY" >/dev/null  # warm the file cache for all three before measuring
first_paint "$LABEL" >/dev/null
first_paint "$QUILLORY" >/dev/null
empty_wall=() empty_cpu=() label_wall=() label_cpu=() quillory_wall=() quillory_cpu=()
for i in $(seq 1 "$RUNS"); do
    read -r w c < <(first_paint "$EMPTY"); empty_wall+=("$w"); empty_cpu+=("$c")
    read -r w c < <(first_paint "$LABEL"); label_wall+=("$w"); label_cpu+=("$c")
    read -r w c < <(first_paint "$QUILLORY"); quillory_wall+=("$w"); quillory_cpu+=("$c")
done
ew=$(printf "%s\n" "${empty_wall[@]}" | median)
ec=$(printf "%s\n" "${empty_cpu[@]}" | median)
lw=$(printf "%s\n" "${label_wall[@]}" | median)
lc=$(printf "%s\n" "${label_cpu[@]}" | median)
echo "first paint, ms after launch ($RUNS runs each)"
report "empty Qt window: " "" "" "${empty_wall[@]}"
report "one-label window:" "$ew" "" "${label_wall[@]}"
report "quillory:        " "$ew" "$lw" "${quillory_wall[@]}"
echo "CPU ms until first paint, all threads"
report "empty Qt window: " "" "" "${empty_cpu[@]}"
report "one-label window:" "$ec" "" "${label_cpu[@]}"
report "quillory:        " "$ec" "$lc" "${quillory_cpu[@]}"
'
