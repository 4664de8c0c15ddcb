/*
 * Writes UTF-8 lines to stdout and stderr, and runs a job on a second thread while the calling
 * thread passes on its log. Closing the log queue ends that loop, and the result is read only
 * after the join.
 */
#include "cli/cli_output.h"

#include "core/ai/json_line.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <thread>

namespace quillory::cli {

namespace {

void write_line(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fputc('\n', stream);
    // Lets a reader at a pipe see each line as it comes.
    std::fflush(stream);
}

}  // namespace

void print_result_line(const QString& line) { write_line(stdout, line.toUtf8()); }

LogFn stderr_logger(bool json) {
    if (!json) return [](const QString& message, LogTag) { write_line(stderr, message.toUtf8()); };
    return [](const QString& message, LogTag tag) {
        // The ordered kind keeps "tag" ahead of "text".
        nlohmann::ordered_json object;
        object["tag"] = log_tag_text(tag).toStdString();
        object["text"] = message.toStdString();
        write_line(stderr, QByteArray::fromStdString(json_line(object)));
    };
}

JobResult run_on_worker(const std::function<void(LogQueue&, DoneQueue&)>& job, const LogFn& log) {
    LogQueue log_q;
    DoneQueue done_q;
    // Each line is written as it comes; the worker closes the log once the job has put its result.
    std::thread worker([&] {
        job(log_q, done_q);
        log_q.close();
    });
    while (std::optional<LogLine> line = log_q.take()) log(line->message, line->tag);
    // The worker uses both queues on this stack, so it must have ended before they go.
    worker.join();
    return done_q.try_get().value_or(JobResult{});
}

}  // namespace quillory::cli
