#include "app/flows/preview_flow.h"

namespace quillory::ui {

const QString NAMES_CLEARED = QStringLiteral("names cleared: they were made for another history.");

PreviewFlow::PreviewFlow(FlowDesk desk, QObject* parent) : QObject(parent), _desk(std::move(desk)) {}

void PreviewFlow::start(PreviewRequest request) {
    _desk.clear_log();
    _state = State::naming;
    _desk.start(std::move(request));
}

void PreviewFlow::history_changed() {
    if (_state == State::naming) _state = State::outdated;
}

void PreviewFlow::job_done(const JobResult& result) {
    const State was = std::exchange(_state, State::idle);
    const auto* names = std::get_if<PreviewNames>(&result);
    if (was == State::idle || !names) return;
    // Names made for a history that was swapped while they were made fit no track.
    if (was == State::outdated) _desk.log(NAMES_CLEARED, LogTag::normal);
    else emit names_ready(*names);
}

}  // namespace quillory::ui
