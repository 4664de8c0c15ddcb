#pragma once
// The job channel: workers put log lines and exactly one result; only the window
// thread (or the command line's main thread) takes from it.

#include "core/log.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <mutex>
#include <optional>
#include <variant>

namespace quillory {

// Unbounded thread-safe first-in-first-out queue.
template <class T>
class SafeQueue {
public:
    void put(T item) {
        std::lock_guard lock(m_);
        items_.push_back(std::move(item));
    }
    std::optional<T> try_get() {
        std::optional<T> item;
        std::lock_guard lock(m_);
        if (!items_.empty()) {
            item.emplace(std::move(items_.front()));
            items_.pop_front();
        }
        return item;
    }
    bool empty() const {
        std::lock_guard lock(m_);
        return items_.empty();
    }

private:
    mutable std::mutex m_;
    std::deque<T> items_;
};

struct LogLine {
    QString message;
    LogTag tag = LogTag::normal;
};

// The clean-up finished (what it removed is in the log).
struct CleanupDone {
    bool operator==(const CleanupDone&) const = default;
};

// No value: the job failed and already said why. A list: names of a preview
// (possibly empty). A text: the written mockup's path. CleanupDone: the clean-up's result.
using JobResult = std::variant<std::monostate, QStringList, QString, CleanupDone>;

inline bool is_empty_result(const JobResult& r) { return std::holds_alternative<std::monostate>(r); }

using LogQueue = SafeQueue<LogLine>;
using DoneQueue = SafeQueue<JobResult>;

// The `log` that every job hands on: puts the pair on log_q.
inline LogFn queue_logger(LogQueue& log_q) {
    return [&log_q](const QString& message, LogTag tag) {
        log_q.put(LogLine{message, tag});
    };
}

}  // namespace quillory
