#!/usr/bin/env bash
# The include rules of the source tree (docs/ARCHITECTURE.md):
#   - the engine (src/core) includes nothing of the window or the command line, and no Qt
#     widget or gui header: it must build and run without a display;
#   - the command line (src/cli) includes nothing of the window;
#   - the window's parts (src/app/panels, controls, desktop, flows) include nothing of the controller
#     (app/app.h), and the controls include no panel;
#   - the generation and the clean-up job include each other in neither direction: both go
#     through the module that owns a folder's mockups on disk;
#   - the engine's modules (src/core/<module>/) include each other without a cycle;
#   - a user's choices (src/core/choices) are plain values: they include no job, name maker
#     or AI service, so that every part of the program can hold them.
# Usage: check_includes.sh [SOURCE_ROOT]  (default: the repository's src/)
# QUILLORY_GUI_INCLUDE_DIRS (colon-separated) names include folders; the headers of those whose
# path names QtWidgets or QtGui count as widget or gui headers (the build passes Qt's folders).
set -euo pipefail
src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"

gui_headers=""
IFS=: read -r -a dirs <<<"${QUILLORY_GUI_INCLUDE_DIRS:-}"
for dir in "${dirs[@]}"; do
  case "$dir" in *QtWidgets* | *QtGui*) [ -d "$dir" ] && gui_headers+="$(ls "$dir")"$'\n' ;; esac
done

# One line per include: "file:#include "name"" or "file:#include <name>", the file relative to src.
listing="$(cd "$src" && grep -rHoE --include='*.cpp' --include='*.h' \
  '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]+[">]' . | sed 's|^\./||' | sort || true)"

# Rule breaks to stderr as "include rule: …"; module edges "from to" to stdout.
edges="$(
  awk -v gui="$gui_headers" '
    BEGIN { n = split(gui, list, "\n"); for (i = 1; i <= n; i++) if (list[i] != "") is_gui[list[i]] = 1 }
    {
      colon = index($0, ":"); file = substr($0, 1, colon - 1); inc = substr($0, colon + 1)
      sub(/^[^"<]*/, "", inc); name = substr(inc, 2, length(inc) - 2); angled = substr(inc, 1, 1) == "<"
      depth = split(file, part, "/")
      if (part[1] == "core") {
        if (name ~ /^(app|cli)\//) printf "include rule: %s includes %s (the engine knows no window or command line)\n", file, name > "/dev/stderr"
        if ((file ~ /^core\/jobs\/generate_job\./ && name ~ /^core\/jobs\/cleanup_job\./) || (file ~ /^core\/jobs\/cleanup_job\./ && name ~ /^core\/jobs\/generate_job\./))
          printf "include rule: %s includes %s (generation and clean-up share only the mockup store)\n", file, name > "/dev/stderr"
        if (angled && (name ~ /^Qt(Widgets|Gui)\// || name in is_gui)) printf "include rule: %s includes %s (a widget or gui header)\n", file, name > "/dev/stderr"
        if (part[2] == "choices" && name ~ /^core\/(jobs|names|ai)\//) printf "include rule: %s includes %s (a choice is a plain value)\n", file, name > "/dev/stderr"
        # Files of a module folder; the base files right under core/ belong to no module.
        if (depth > 2 && split(name, to, "/") > 2 && to[1] == "core" && to[2] != part[2]) print "core/" part[2], "core/" to[2]
      } else if (part[1] == "cli" && name ~ /^app\//) {
        printf "include rule: %s includes %s (the command line knows no window)\n", file, name > "/dev/stderr"
      } else if (part[1] == "app" && depth > 2 && part[2] ~ /^(panels|controls|desktop|flows)$/) {
        if (name == "app/app.h") printf "include rule: %s includes %s (a part of the window knows no controller)\n", file, name > "/dev/stderr"
        if (part[2] == "controls" && name ~ /^app\/panels\//) printf "include rule: %s includes %s (a control knows no panel)\n", file, name > "/dev/stderr"
      }
    }' <<<"$listing" 2>"${TMPDIR:-/tmp}/include-rules.$$"
)"
breaks="$(cat "${TMPDIR:-/tmp}/include-rules.$$")"
rm -f "${TMPDIR:-/tmp}/include-rules.$$"

# tsort names any cycle among the module edges.
loops="$(printf '%s\n' "$edges" | sort -u | tsort 2>&1 >/dev/null || true)"
[ -n "$loops" ] && breaks+="${breaks:+$'\n'}include rule: the engine's modules include each other in a cycle:"$'\n'"$loops"

if [ -n "$breaks" ]; then
  echo "$breaks" >&2
  exit 1
fi
echo "include rules hold"
