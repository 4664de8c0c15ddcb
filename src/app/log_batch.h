#pragma once
// What the output pane shows of the events one poll takes. A job may log faster than anyone
// reads (a line for each of 100,000 links): past the first LINES_PER_POLL lines of a poll,
// plain lines ("normal" and "ok") are counted into one "… N more lines" line where they
// stood (a count or a wait between them changes no line, so it breaks no run), so that the window thread's work per poll stays bounded. Warnings, paths and
// headings always show, and so do the poll's last TAIL_LINES lines, which hold a job's
// closing lines.

#include "core/jobs/job_channel.h"

#include <deque>
#include <vector>

namespace quillory::ui {

inline constexpr int LINES_PER_POLL = 200;
inline constexpr int TAIL_LINES = 20;

std::vector<JobEvent> shown_events(std::deque<JobEvent> batch);

}  // namespace quillory::ui
