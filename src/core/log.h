#pragma once
// The one way engine code reports what it does: a (message, tag) line, and beside the lines
// the typed events that the window and the command line show without reading any wording:
// a wait on a service, and how far a count has come. The tag is a type inside the program;
// its text ("normal", "ok", …) appears only where a line leaves it (the output pane's
// colours, the command line's JSON log).

#include <QString>
#include <chrono>
#include <functional>
#include <utility>
#include <variant>

namespace quillory {

enum class LogTag { normal, ok, warn, path, section };

inline QString log_tag_text(LogTag tag) {
    switch (tag) {
        case LogTag::ok: return QStringLiteral("ok");
        case LogTag::warn: return QStringLiteral("warn");
        case LogTag::path: return QStringLiteral("path");
        case LogTag::section: return QStringLiteral("section");
        case LogTag::normal: break;
    }
    return QStringLiteral("normal");
}

using LogFn = std::function<void(const QString& message, LogTag tag)>;

struct LogLine {
    QString message;
    LogTag tag = LogTag::normal;
    bool operator==(const LogLine&) const = default;
};

// A request to a service is under way, said right after its line; it lasts until the next
// line or the job's end.
struct Waiting {
    QString service;
    std::chrono::steady_clock::time_point since;
    bool cancellable = true;  // the job's cancel gives up the request
    bool operator==(const Waiting&) const = default;
};

// `done` of `total` of what the job counts (`what`, e.g. "names"); total 0 while not known.
struct Progress {
    QString what;
    int done = 0, total = 0;
    bool operator==(const Progress&) const = default;
};

using JobEvent = std::variant<LogLine, Waiting, Progress>;
using EventFn = std::function<void(JobEvent event)>;
using ProgressFn = std::function<void(int done, int total)>;

// What a job hands its steps: called like a LogFn for a line, and with the events beside
// the lines. Code that only logs lines takes a LogFn and may still call code that reports
// more: a LogFn made of a JobLog gives back that JobLog, events and all; any other LogFn
// takes the lines only.
class JobLog {
public:
    JobLog(LogFn lines) {  // not explicit: every LogFn is a JobLog
        if (const JobLog* log = lines.target<JobLog>()) {
            put_ = log->put_;
            return;
        }
        put_ = [lines = std::move(lines)](JobEvent event) {
            if (const auto* line = std::get_if<LogLine>(&event); line && lines) lines(line->message, line->tag);
        };
    }
    static JobLog of_events(EventFn put) {
        JobLog log{LogFn{}};
        log.put_ = std::move(put);
        return log;
    }

    void operator()(const QString& message, LogTag tag) const { put_(LogLine{message, tag}); }
    void waiting(const QString& service, bool cancellable = true) const {
        put_(Waiting{service, std::chrono::steady_clock::now(), cancellable});
    }
    // A count's reports as a plain callback, for code that knows nothing of jobs.
    ProgressFn progress(const QString& what) const {
        return [put = put_, what](int done, int total) { put(Progress{what, done, total}); };
    }

private:
    EventFn put_;
};

}  // namespace quillory
