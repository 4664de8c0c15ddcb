#pragma once
// The outermost level of every job: whatever the body returns, or the empty result
// after "Error: …" when it fails, goes on done_q exactly once.

#include "core/failure.h"
#include "core/jobs/job_channel.h"

#include <functional>

namespace quillory {

inline void run_job(LogQueue& log_q, DoneQueue& done_q, const std::function<JobResult(const JobLog&)>& body) {
    const JobLog log = queue_logger(log_q);
    JobResult result;
    try {
        result = body(log);
    } catch (const std::exception& e) {
        log(QStringLiteral("Error: ") + describe(e), LogTag::warn);
    } catch (...) {
        // Nothing may escape a worker thread: that would end the whole program.
        log(QStringLiteral("Error: unknown failure"), LogTag::warn);
    }
    done_q.put(std::move(result));
}

}  // namespace quillory
