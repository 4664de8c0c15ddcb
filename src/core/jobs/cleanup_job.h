#pragma once
// The clean-up's two jobs: the scan whose counts the window's questions show, and the
// clean-up of every mockup of a History folder.

#include "core/cancel.h"
#include "core/jobs/job_channel.h"
#include "core/jobs/mockup_store.h"

#include <QString>
#include <optional>

namespace quillory {

// The questions' scan as a job, so that slow disks keep no window waiting: puts the
// CleanupPlan on done_q, or, once cancelled, the empty result after a line that says so.
void do_cleanup_plan(QString history_folder, std::optional<QString> history, ScanProgress progress, Cancel cancel,
                     LogQueue& log_q, DoneQueue& done_q);

// The clean-up of every mockup of the folder, under the folder's lock: puts CleanupDone
// (with the links it could not remove), or the empty result when the folder holds no
// mockup, another job holds the lock or a file cannot be deleted.
void do_deep_cleanup(QString history_folder, LogQueue& log_q, DoneQueue& done_q);

}  // namespace quillory
