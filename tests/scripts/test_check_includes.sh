#!/usr/bin/env bash
# The include rule check must pass a tree that keeps the rules and fail each kind of break.
set -uo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_includes.sh"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0

# A tree that keeps the rules: text <- names <- jobs, the engine's base files, a window file
# that includes widgets, a panel that includes a control, a command line file that includes
# the engine.
tree() {
  rm -rf "$tmp/src" "$tmp/gui"
  mkdir -p "$tmp/src/core/choices" "$tmp/src/core/text" "$tmp/src/core/names" "$tmp/src/core/jobs" "$tmp/src/app/panels" "$tmp/src/app/controls" "$tmp/src/cli" "$tmp/gui/QtWidgets"
  touch "$tmp/gui/QtWidgets/QLabel"
  printf '#include <QString>\n' >"$tmp/src/core/text/text.h"
  printf '#include "core/log.h"\n' >"$tmp/src/core/base.h"
  printf '#include "core/text/text.h"\n' >"$tmp/src/core/choices/choices.h"
  printf '#include "core/text/text.h"\n#include "core/log.h"\n#include "core/choices/choices.h"\n' >"$tmp/src/core/names/names.cpp"
  printf '#include "core/names/names.h"\n#include "core/text/text.h"\n' >"$tmp/src/core/jobs/job.cpp"
  printf '#include "core/jobs/job.h"\n#include <QLabel>\n#include "app/panels/panel.h"\n' >"$tmp/src/app/app.cpp"
  printf '#include "app/controls/button.h"\n#include <QLabel>\n' >"$tmp/src/app/panels/panel.cpp"
  printf '#include "app/palette.h"\n' >"$tmp/src/app/controls/button.cpp"
  printf '#include "core/jobs/job.h"\n' >"$tmp/src/cli/main.cpp"
}

expect() {  # expect PASS|FAIL "what" [text the failure names]
  local want="$1" what="$2" needle="${3:-}" out rc
  out="$(QUILLORY_GUI_INCLUDE_DIRS="$tmp/gui/QtWidgets" bash "$check" "$tmp/src" 2>&1)"
  rc=$?
  if { [ "$want" = PASS ] && [ $rc -ne 0 ]; } || { [ "$want" = FAIL ] && [ $rc -eq 0 ]; } ||
     { [ -n "$needle" ] && ! grep -qF -- "$needle" <<<"$out"; }; then
    echo "FAILED: $what (rc $rc): $out"
    failures=$((failures + 1))
  fi
}

tree
expect PASS "a tree that keeps the rules"

tree; printf '#include "app/app.h"\n' >>"$tmp/src/core/names/names.cpp"
expect FAIL "the engine includes the window" "core/names/names.cpp includes app/app.h"

tree; printf '  #  include "cli/cli_options.h"\n' >>"$tmp/src/core/jobs/job.cpp"
expect FAIL "the engine includes the command line" "core/jobs/job.cpp includes cli/cli_options.h"

tree; printf '#include <QLabel>\n' >>"$tmp/src/core/text/text.h"
expect FAIL "the engine includes a widget header" "core/text/text.h includes QLabel"

tree; printf '#include <QtWidgets/QWidget>\n' >>"$tmp/src/core/base.h"
expect FAIL "the engine includes a widget header by its module path" "core/base.h includes QtWidgets/QWidget"

tree; printf '#include "app/app.h"\n' >>"$tmp/src/cli/main.cpp"
expect FAIL "the command line includes the window" "cli/main.cpp includes app/app.h"

tree; printf '#include "app/app.h"\n' >>"$tmp/src/app/panels/panel.cpp"
expect FAIL "a panel includes the controller" "app/panels/panel.cpp includes app/app.h"

tree; printf '#include "app/panels/panel.h"\n' >>"$tmp/src/app/controls/button.cpp"
expect FAIL "a control includes a panel" "app/controls/button.cpp includes app/panels/panel.h"

tree; printf '#include "core/jobs/cleanup_job.h"\n' >"$tmp/src/core/jobs/generate_job.cpp"
expect FAIL "the generation includes the clean-up" "core/jobs/generate_job.cpp includes core/jobs/cleanup_job.h"

tree; printf '#include "core/jobs/generate_job.h"\n' >"$tmp/src/core/jobs/cleanup_job.h"
expect FAIL "the clean-up includes the generation" "core/jobs/cleanup_job.h includes core/jobs/generate_job.h"

tree; printf '#include "core/jobs/job.h"\n' >>"$tmp/src/core/text/text.h"
expect FAIL "a cycle of three engine modules" "cycle"

tree; printf '#include "core/names/names.h"\n' >>"$tmp/src/core/text/text.h"
expect FAIL "a cycle of two engine modules" "cycle"

tree; printf '#include "core/jobs/job.h"\n' >>"$tmp/src/core/choices/choices.h"
expect FAIL "a choice includes a job" "core/choices/choices.h includes core/jobs/job.h (a choice is a plain value)"

[ $failures -eq 0 ] && echo "all include rule cases behave"
exit $((failures > 0))
