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
    // The last line stays live, with the cancel button beside the output, until the next line:
    // a scan's counts come to it as the job reports them.
    std::function<void()> wait_on_job;
    // The history file loaded now.
    std::function<QString()> loaded_history;
    QWidget* dialog_parent = nullptr;
};

}  // namespace quillory::ui
