#include "cli/cli_output.h"

#include "core/ai/json_line.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <thread>

namespace quillory::cli {

namespace {

void write_line(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

void drain(LogQueue& log_q, const LogFn& log) {
    while (std::optional<LogLine> line = log_q.try_get()) log(line->message, line->tag);
}

}  // namespace

void print_result_line(const QString& line) { write_line(stdout, line.toUtf8()); }

LogFn stderr_logger(bool json) {
    if (!json) return [](const QString& message, LogTag) { write_line(stderr, message.toUtf8()); };
    return [](const QString& message, LogTag tag) {
        nlohmann::ordered_json object;
        object["tag"] = log_tag_text(tag).toStdString();
        object["text"] = message.toStdString();
        write_line(stderr, QByteArray::fromStdString(json_line(object)));
    };
}

JobResult run_on_worker(const std::function<void(LogQueue&, DoneQueue&)>& job, const LogFn& log) {
    LogQueue log_q;
    DoneQueue done_q;
    std::thread worker([&] { job(log_q, done_q); });
    for (;;) {
        drain(log_q, log);
        if (std::optional<JobResult> result = done_q.try_get()) {
            worker.join();
            drain(log_q, log);
            return *result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace quillory::cli
