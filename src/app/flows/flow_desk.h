#pragma once
// What a window flow uses of the window: starting a job, the output pane and the parent of
// its questions. App gives each flow one; a flow knows nothing else of App.

#include "app/job_start.h"
#include "core/log.h"

#include <QString>
#include <QWidget>
#include <functional>

namespace quillory::ui {

struct FlowDesk {
    // Starts the job on the worker: the window runs, and the request carries the job's fresh
    // cancel flag, which the output pane's cancel button requests.
    std::function<void(JobRequest request)> start;
    std::function<void(const QString& message, LogTag tag)> log;
    std::function<void()> clear_log;
    // The clean-up's count in view on the last line while its scan runs.
    std::function<void(const ScanProgress& progress)> show_scan;
    // The history file loaded now; empty when none is.
    std::function<QString()> loaded_history;
    QWidget* dialog_parent = nullptr;
};

}  // namespace quillory::ui
