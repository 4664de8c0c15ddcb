#pragma once
// What a command hands to its worker thread, and starting that thread.

#include "core/jobs/cleanup_job.h"
#include "core/jobs/generate_job.h"
#include "core/jobs/job_channel.h"
#include "core/jobs/names_check.h"
#include "core/jobs/preview_job.h"

#include <QString>
#include <memory>
#include <optional>
#include <variant>

namespace quillory::ui {

// The two queues between the window and its workers.
struct JobChannel {
    LogQueue log_q;
    DoneQueue done_q;
};

struct CleanupRequest {
    QString history_folder;
};

// Counting what the clean-up of the folder would remove, for its question; with `history`
// (a history file's name) also what that of its own mockups would, for the question before
// generating it. The window shows the progress while it waits and may cancel.
struct CleanupScanRequest {
    QString history_folder;
    std::optional<QString> history;
    ScanProgress progress{};
    Cancel cancel{};
};

using JobRequest = std::variant<PreviewRequest, GenerateRequest, CleanupRequest, CleanupScanRequest, NamesCheckRequest>;

// Runs the request's job on the calling thread.
void run_request(JobRequest& request, JobChannel& channel);

// Runs the request's job on a background thread of its own that nobody waits for. The
// thread holds the channel, so a job abandoned with the window still has its queues.
// A thread that cannot start reports as a failed job.
void start_worker(JobRequest request, std::shared_ptr<JobChannel> channel);

}  // namespace quillory::ui
