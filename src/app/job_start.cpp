/*
 * Picks the job that fits a request's type and runs it, on the calling thread or on a detached one
 * of its own. Log lines and results travel back through the channel's two queues, also when the
 * thread cannot start.
 */
#include "app/job_start.h"

#include <system_error>
#include <thread>

namespace quillory::ui {

// The job moves its data out of the request, so a request can be run once.
void run_request(JobRequest& request, JobChannel& channel) {
    if (auto* preview = std::get_if<PreviewRequest>(&request))
        do_preview(std::move(*preview), channel.log_q, channel.done_q);
    else if (auto* generate = std::get_if<GenerateRequest>(&request))
        do_generate(std::move(*generate), channel.log_q, channel.done_q);
    else if (auto* cleanup = std::get_if<CleanupRequest>(&request))
        do_deep_cleanup(std::move(cleanup->history_folder), channel.log_q, channel.done_q);
    else if (auto* scan = std::get_if<CleanupScanRequest>(&request))
        do_cleanup_plan(std::move(scan->history_folder), std::move(scan->history), scan->progress, scan->cancel,
                        channel.log_q, channel.done_q);
    else
        do_names_check(std::move(std::get<NamesCheckRequest>(request)), channel.log_q, channel.done_q);
}

void start_worker(JobRequest request, std::shared_ptr<JobChannel> channel) {
    try {
        // The channel is copied into the thread, not moved, because the catch below still needs
        // it; mutable lets run_request move out of the captured request.
        std::thread([request = std::move(request), channel]() mutable { run_request(request, *channel); }).detach();
    } catch (const std::system_error& e) {
        // The poll still ends the running state.
        channel->log_q.put(LogLine{QStringLiteral("Error: cannot start the job: ") + QString::fromLocal8Bit(e.what()),
                                   LogTag::warn});
        channel->done_q.put(JobResult{});
    }
}

}  // namespace quillory::ui
