#pragma once
// The job channel: workers put events (log lines, waits, counts) and exactly one result;
// only the window thread (or the command line's main thread) takes from it.

#include "core/jobs/planned_plays.h"
#include "core/log.h"

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

namespace quillory {

// Unbounded thread-safe first-in-first-out queue. The window polls it with try_get; the
// command line waits on it with take until the worker closes it.
template <class T>
class SafeQueue {
public:
    void put(T item) {
        {
            std::lock_guard lock(m_);
            items_.push_back(std::move(item));
        }
        ready_.notify_one();
    }
    // No more items will come: take returns nullopt once the queue is empty.
    void close() {
        {
            std::lock_guard lock(m_);
            closed_ = true;
        }
        ready_.notify_all();
    }
    // The next item, waiting for it; nullopt when the queue is closed and empty.
    std::optional<T> take() {
        std::optional<T> item;
        std::unique_lock lock(m_);
        ready_.wait(lock, [this] { return closed_ || !items_.empty(); });
        if (!items_.empty()) {
            item.emplace(std::move(items_.front()));
            items_.pop_front();
        }
        return item;
    }
    // Everything waiting, in order, under one lock: the window takes a poll's worth at once.
    std::deque<T> take_all() {
        std::lock_guard lock(m_);
        return std::exchange(items_, {});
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
    std::condition_variable ready_;
    std::deque<T> items_;
    bool closed_ = false;
};

// The clean-up finished (what it removed is in the log); it is complete when every link it
// meant to remove went.
struct CleanupDone {
    qsizetype links_left = 0;
    bool complete() const { return links_left == 0; }
    bool operator==(const CleanupDone&) const = default;
};

// The mockup written; it is complete when every link it plays through could be made.
struct MockupWritten {
    QString path;
    qsizetype links_not_made = 0;
    bool complete() const { return links_not_made == 0; }
    bool operator==(const MockupWritten&) const = default;
};

// What a clean-up would remove and keep, counted before anyone is asked.
struct CleanupCounts {
    QStringList mockups;         // the file names of the mockups that go, in ascending order
    qsizetype links = 0;         // the links they made: removed
    qsizetype shared = 0;        // their links that other mockups still use: kept
    qsizetype user_links = 0;    // the other links in their music folders, the user's: kept
    qsizetype links_folders = 0;  // their links folders that the links leave empty: removed
    qsizetype kept_folders = 0;   // their links folders that hold anything else: kept
    QStringList unknown = {};     // files named like a mockup with no names or record beside them: kept
    bool operator==(const CleanupCounts&) const = default;
};

// The counts of the clean-up of a history folder: of every mockup, and for the question
// before a generation, of the generated history's own.
struct CleanupPlan {
    QString history_folder;
    CleanupCounts all;
    std::optional<CleanupCounts> history;
    bool operator==(const CleanupPlan&) const = default;
};

// The edited names checked before a generation writes them: a line for each name that
// shows a real text of the history ("  name  (“real”)"), none when no name does.
struct RealNamesFound {
    QStringList lines;
    bool operator==(const RealNamesFound&) const = default;
};

// A preview's names (possibly none), for the first plays of its plan.
struct PreviewNames {
    QStringList names;
    PlannedPlays plan;
};

// No value: the job failed and already said why. PreviewNames: the names of a preview. MockupWritten: the written mockup. CleanupDone: the clean-up's result.
// CleanupPlan: what the clean-up's question counts. RealNamesFound: what the check of the
// edited names found.
using JobResult = std::variant<std::monostate, PreviewNames, MockupWritten, CleanupDone, CleanupPlan, RealNamesFound>;

inline bool is_empty_result(const JobResult& r) { return std::holds_alternative<std::monostate>(r); }

using LogQueue = SafeQueue<JobEvent>;
using DoneQueue = SafeQueue<JobResult>;

// The `log` that every job hands on: puts its lines and events on log_q.
inline JobLog queue_logger(LogQueue& log_q) {
    return JobLog::of_events([&log_q](JobEvent event) { log_q.put(std::move(event)); });
}

}  // namespace quillory
