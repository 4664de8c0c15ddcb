#pragma once
// Output of quillory-cli: results on stdout, log lines on stderr, and the worker thread
// that runs a job while the main thread passes its log lines on.

#include "core/jobs/job_channel.h"

#include <QString>
#include <functional>

namespace quillory::cli {

void print_result_line(const QString& line);  // stdout, after the log lines shown before it

// A job's events on stderr (kept in large pieces until the job pauses, a result line is printed or the program ends). Plain: each line as text; a count ("  120 of 169 names") at most
// every three seconds after the last line, and once complete; a wait adds nothing. JSON: one object per event, a line as {"tag": …, "text": …}, a wait as
// {"event": "waiting", "service": …, "cancellable": …}, a count as {"event": "progress",
// "what": …, "done": …, "total": …}.
EventFn stderr_events(bool json);

// The lines of the command line's own, shown as a job's lines are.
LogFn lines_of(const EventFn& show);

// Runs job(log_q, done_q) on a worker thread; hands every event to show as it arrives and
// returns the job's one result.
JobResult run_on_worker(const std::function<void(LogQueue&, DoneQueue&)>& job, const EventFn& show);

}  // namespace quillory::cli
