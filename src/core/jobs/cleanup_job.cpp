/*
 * Wraps the clean-up's scan and its deletion in run_job, which gives each body a log function and
 * takes its JobResult; the scan takes no folder lock, while the deletion holds one and gathers its
 * own work afresh, not from an earlier plan.
 */
#include "core/jobs/cleanup_job.h"

#include "core/jobs/job_guard.h"
#include "core/jobs/mockup_disk.h"

namespace quillory {

void do_cleanup_plan(QString history_folder, std::optional<QString> history, ScanProgress progress, Cancel cancel,
                     LogQueue& log_q, DoneQueue& done_q) {
    run_job(log_q, done_q, [&](const LogFn& log) -> JobResult {
        progress.report_to(log);  // the window shows the counts as they come
        try {
            return plan_cleanup(history_folder, history, progress, cancel);
        } catch (const Cancelled&) {
            log(QStringLiteral("scan cancelled — nothing cleaned up."), LogTag::normal);
            return {};
        }
    });
}

void do_deep_cleanup(QString history_folder, LogQueue& log_q, DoneQueue& done_q) {
    run_job(log_q, done_q, [&](const LogFn& log) -> JobResult {
        // Taken before the mockups are gathered and held until the lambda returns, so no other job
        // that takes this lock can run between cleanup_work and the end of clean_up.
        const std::optional<FolderLock> lock = FolderLock::take(history_folder);
        if (!lock) {
            log(FOLDER_LOCKED, LogTag::warn);
            return {};
        }
        const CleanupWork work = cleanup_work(history_folder, std::nullopt);
        if (work.mockups.isEmpty()) {
            log_no_mockup(work, log);
            return {};
        }
        return CleanupDone{clean_up(work, log)};
    });
}

}  // namespace quillory
