#pragma once
// Output of quillory-cli: results on stdout, log lines on stderr, and the worker thread
// that runs a job while the main thread passes its log lines on.

#include "core/jobs/job_channel.h"

#include <QString>
#include <functional>

namespace quillory::cli {

void print_result_line(const QString& line);  // stdout

// Log lines to stderr: plain text, or one JSON object {"tag": …, "text": …} per line.
LogFn stderr_logger(bool json);

// Runs job(log_q, done_q) on a worker thread; hands every log line to log as it arrives
// and returns the job's one result.
JobResult run_on_worker(const std::function<void(LogQueue&, DoneQueue&)>& job, const LogFn& log);

}  // namespace quillory::cli
