#include "cli/cli_output.h"

#include "core/ai/json_line.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <thread>

namespace quillory::cli {

namespace {

constexpr std::chrono::seconds PROGRESS_LINE_GAP{3};

// The log's lines wait here and go to stderr in large writes: a line at a time (unbuffered,
// as stderr is) costs a system call or two for each of a long history's links.
class StderrBuffer {
public:
    ~StderrBuffer() { flush(); }
    void add(const QByteArray& line) {
        pending_ += line;
        pending_ += '\n';
        if (pending_.size() >= FULL) flush();
    }
    void flush() {
        if (pending_.isEmpty()) return;
        std::fwrite(pending_.constData(), 1, static_cast<size_t>(pending_.size()), stderr);
        std::fflush(stderr);
        pending_.clear();
    }

private:
    static constexpr qsizetype FULL = qsizetype(1) << 16;
    QByteArray pending_;
};

StderrBuffer& log_buffer() {
    static StderrBuffer buffer;
    return buffer;
}

void write_log_line(const QByteArray& bytes) { log_buffer().add(bytes); }

}  // namespace

void print_result_line(const QString& line) {
    // What the log said before stays before it, also when both go to one terminal.
    log_buffer().flush();
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

EventFn stderr_events(bool json) {
    if (!json)
        // A count gets a line of its own every few seconds and when it is complete, so that a
        // long wait shows that it moves without a line for every step.
        return [last = std::chrono::steady_clock::time_point{}](const JobEvent& event) mutable {
            if (const auto* line = std::get_if<LogLine>(&event)) {
                write_log_line(line->message.toUtf8());
                last = std::chrono::steady_clock::now();
            } else if (const auto* progress = std::get_if<Progress>(&event); progress && progress->total > 0) {
                const auto now = std::chrono::steady_clock::now();
                if (progress->done < progress->total && now - last < PROGRESS_LINE_GAP) return;
                last = now;
                write_log_line(QStringLiteral("  %1 of %2 %3")
                                       .arg(progress->done)
                                       .arg(progress->total)
                                       .arg(progress->what)
                                       .toUtf8());
            }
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
        write_log_line(QByteArray::fromStdString(json_line(object)));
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
    // The log reaches stderr whenever the job pauses, so that a wait shows what came before it.
    while (std::optional<JobEvent> event = log_q.take()) {
        show(std::move(*event));
        if (log_q.empty()) log_buffer().flush();
    }
    worker.join();
    log_buffer().flush();
    return done_q.try_get().value_or(JobResult{});
}

}  // namespace quillory::cli
