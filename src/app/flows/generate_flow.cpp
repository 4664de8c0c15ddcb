#include "app/flows/generate_flow.h"

#include "app/dialogs.h"
#include "app/flows/cleanup_flow.h"
#include "core/history/time_rewrite.h"
#include "core/jobs/history_folder.h"
#include "core/jobs/real_texts.h"

#include <QFileInfo>
#include <algorithm>

namespace quillory::ui {

GenerateFlow::GenerateFlow(FlowDesk desk, QObject* parent) : QObject(parent), _desk(std::move(desk)) {}

void GenerateFlow::start(GenerateRequest request) {
    _request = std::move(request);
    if (!_request->edited_names) {
        _scan_or_generate();
        return;
    }
    // Names edited after the preview may show a real text again: the history's real texts are
    // looked up on a worker, and its answer comes back to job_done.
    _state = State::checking_names;
    _desk.start(NamesCheckRequest{_request->nml_path, *_request->edited_names});
}

void GenerateFlow::history_changed() {
    if (_state == State::checking_names) _state = State::outdated;
}

void GenerateFlow::job_done(const JobResult& result) {
    const State was = std::exchange(_state, State::idle);
    switch (was) {
    case State::checking_names:
        if (const auto* found = std::get_if<RealNamesFound>(&result)) _ask_real_names(*found);
        break;
    case State::outdated:
        // The names checked were made for a history that was swapped meanwhile.
        if (std::holds_alternative<RealNamesFound>(result))
            _desk.log(QStringLiteral("nothing generated: another history was loaded meanwhile."), LogTag::normal);
        break;
    case State::scanning:
        if (const auto* plan = std::get_if<CleanupPlan>(&result)) _ask_previous_mockup(*plan);
        break;
    case State::generating:
        // A history stays loaded once one is: the row shows the mockups beside the one loaded now.
        if (const auto* mockup = std::get_if<MockupWritten>(&result); mockup && !mockup->path.isEmpty())
            emit mockup_written(_desk.loaded_history());
        break;
    case State::idle: break;
    }
    if (_state == State::idle) _request.reset();
}

void GenerateFlow::_ask_real_names(const RealNamesFound& found) {
    if (!found.lines.isEmpty()) {
        const qsizetype shown = std::min(found.lines.size(), SHOWN_REAL_NAMES);
        QString question = QStringLiteral("%1 names still show a real artist or title:\n\n").arg(found.lines.size()) +
                           found.lines.first(shown).join(QLatin1Char('\n'));
        if (found.lines.size() > shown) question += QStringLiteral("\n  … and %1 more").arg(found.lines.size() - shown);
        question += QStringLiteral("\n\nGenerate anyway?");
        if (dialog_seam().ask(_desk.dialog_parent, QStringLiteral("real names left"), question, false) != Answer::Yes) {
            _desk.log(QStringLiteral("nothing generated: edit the names that show a real artist or title."),
                      LogTag::normal);
            return;
        }
    }
    _scan_or_generate();
}

void GenerateFlow::_scan_or_generate() {
    const QFileInfo source(_request->nml_path);
    if (history_folder_files(source.absolutePath()).mockups.isEmpty()) {
        _generate();
        return;
    }
    // What a clean-up of the earlier mockups would remove is counted on the worker; the
    // question follows, and the generation with its answer.
    _desk.log(QStringLiteral("looking at the earlier mockups…"), LogTag::normal);
    _state = State::scanning;
    CleanupScanRequest scan{source.absolutePath(), source.fileName()};
    _desk.wait_on_job();
    _desk.start(std::move(scan));
}

void GenerateFlow::_ask_previous_mockup(const CleanupPlan& plan) {
    if (plan.all.mockups.isEmpty()) {  // gone since the window looked
        _generate();
        return;
    }
    // At most six lines: what is there, the question, one line an answer. The names of
    // everything that goes are in the clean-up's own lines once it runs.
    const CleanupCounts own = plan.history.value_or(CleanupCounts{});
    const qsizetype others = plan.all.mockups.size() - own.mockups.size();
    QString text = own.mockups.size() == 1
                       ? QStringLiteral("a previous mockup of this history exists: %1").arg(own.mockups.first())
                   : own.mockups.isEmpty()
                       ? QStringLiteral("this folder holds %1 mockup(s) of other histories only.").arg(others)
                       : QStringLiteral("%1 previous mockups of this history exist.").arg(own.mockups.size());
    text += QStringLiteral("\nclean up before generating? the %1 link(s) of yours in their music folders stay.")
                .arg(plan.all.user_links);
    QList<Answer> answers;
    if (!own.mockups.isEmpty()) {
        answers.append(Answer::Yes);
        text += QStringLiteral("\n  Yes — remove this history's %1 mockup(s) and their %2 link(s), then generate")
                    .arg(own.mockups.size())
                    .arg(own.links);
    }
    if (others > 0) {
        answers.append(Answer::YesToAll);
        text += QStringLiteral("\n  Yes to All — remove all %1 mockup(s) of this folder and their %2 link(s), then generate")
                    .arg(plan.all.mockups.size())
                    .arg(plan.all.links);
    }
    answers += {Answer::No, Answer::Cancel};
    text += QStringLiteral("\n  No — generate without cleaning up\n  Cancel — abort");

    switch (dialog_seam().choose(_desk.dialog_parent, QStringLiteral("previous mockup found"), text, answers)) {
    case Answer::Cancel:
        _desk.log(CLEANUP_CANCELLED, LogTag::normal);
        return;
    case Answer::Yes: _request->mockup.clean_first = CleanFirst::this_history; break;
    case Answer::YesToAll: _request->mockup.clean_first = CleanFirst::every_mockup; break;
    case Answer::No: break;
    }
    _generate();
}

void GenerateFlow::_generate() {
    _desk.clear_log();
    _state = State::generating;
    if (_request->mockup.date)
        if (const QString note = date_without_stamp_note(QFileInfo(_request->nml_path).fileName()); !note.isEmpty())
            _desk.log(note, LogTag::warn);
    _desk.start(std::move(*_request));
}

}  // namespace quillory::ui
