/*
 * Runs a clean-up in two worker jobs with a question between them. The first job's plan comes back
 * through job_done, which asks the user; a Yes starts the second job, whose result emits cleaned.
 * The state tells which result is expected, and a result that doesn't fit it is dropped.
 */
#include "app/flows/cleanup_flow.h"

#include "app/dialogs.h"

namespace quillory::ui {

const QString CLEANUP_CANCELLED = QStringLiteral("clean-up cancelled — nothing removed.");

CleanupFlow::CleanupFlow(FlowDesk desk, QObject* parent) : QObject(parent), _desk(std::move(desk)) {}

void CleanupFlow::start(const QString& history_folder) {
    // Counting what the clean-up would remove walks the music folders: on the worker.
    _desk.log(QStringLiteral("scanning the music folders…"), LogTag::normal);
    _state = State::scanning;
    CleanupScanRequest scan{history_folder, std::nullopt};
    // Comes after the log line, because it is the last line that stays live.
    _desk.wait_on_job();
    _desk.start(std::move(scan));
}

void CleanupFlow::job_done(const JobResult& result) {
    // Reset before _ask runs, since _ask may set cleaning for the next job; a reset afterwards
    // would wipe that out and cleaned would never be emitted.
    const State was = std::exchange(_state, State::idle);
    if (const auto* plan = std::get_if<CleanupPlan>(&result); plan && was == State::scanning) _ask(*plan);
    else if (std::holds_alternative<CleanupDone>(result) && was == State::cleaning) emit cleaned();
}

void CleanupFlow::_ask(const CleanupPlan& plan) {
    if (plan.all.mockups.isEmpty()) {
        _desk.log(QStringLiteral("nothing to clean up."), LogTag::ok);
        return;
    }
    const QString question = QStringLiteral("folder: ") + plan.history_folder + QStringLiteral("\n\n") +
                             cleanup_summary(plan.all).join(QLatin1Char('\n')) + QStringLiteral("\n\ncontinue?");
    if (dialog_seam().ask(_desk.dialog_parent, QStringLiteral("deep scan cleanup"), question, false) != Answer::Yes) {
        _desk.log(CLEANUP_CANCELLED, LogTag::normal);
        return;
    }
    _desk.clear_log();
    _state = State::cleaning;
    _desk.start(CleanupRequest{plan.history_folder});
}

}  // namespace quillory::ui
