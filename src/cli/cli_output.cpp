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
    std::fflush(stream);
}

}  // namespace

void print_result_line(const QString& line) { write_line(stdout, line.toUtf8()); }

EventFn stderr_events(bool json) {
    if (!json)
        return [](const JobEvent& event) {
            if (const auto* line = std::get_if<LogLine>(&event)) write_line(stderr, line->message.toUtf8());
        };
    return [](const JobEvent& event) {
        nlohmann::ordered_json object;
        if (const auto* line = std::get_if<LogLine>(&event)) {
            object["tag"] = log_tag_text(line->tag).toStdString();
            object["text"] = line->message.toStdString();
        } else if (const auto* waiting = std::get_if<Waiting>(&event)) {
            object["event"] = "waiting";
            object["service"] = waiting->service.toStdString();
            object["cancellable"] = waiting->cancellable;
        } else if (const auto* progress = std::get_if<Progress>(&event)) {
            object["event"] = "progress";
            object["what"] = progress->what.toStdString();
            object["done"] = progress->done;
            object["total"] = progress->total;
        }
        write_line(stderr, QByteArray::fromStdString(json_line(object)));
    };
}

LogFn lines_of(const EventFn& show) {
    return [show](const QString& message, LogTag tag) { show(LogLine{message, tag}); };
}

JobResult run_on_worker(const std::function<void(LogQueue&, DoneQueue&)>& job, const EventFn& show) {
    LogQueue log_q;
    DoneQueue done_q;
    // Each event is shown as it comes; the worker closes the log once the job has put its result.
    std::thread worker([&] {
        job(log_q, done_q);
        log_q.close();
    });
    while (std::optional<JobEvent> event = log_q.take()) show(std::move(*event));
    worker.join();
    return done_q.try_get().value_or(JobResult{});
}

}  // namespace quillory::cli
