// The three commands: each checks its inputs, asks what the folder makes necessary, takes
// copies of the window's values and hands them to a worker.
#include "app/app.h"

#include "app/controls/whole_number.h"
#include "app/dialogs.h"
#include "app/panels/method_panel.h"
#include "app/panels/name_editor.h"
#include "app/panels/output_pane.h"
#include "core/history/mockup_date.h"
#include "core/history/time_rewrite.h"
#include "core/jobs/cleanup_job.h"
#include "core/jobs/history_folder.h"
#include "core/jobs/real_texts.h"

#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace quillory::ui {

namespace {

const QString CLEANUP_CANCELLED = QStringLiteral("clean-up cancelled — nothing removed.");

// Minutes as typed, in seconds; anything that is no whole number of seconds counts as 0.
qint64 nudge_seconds(const QString& minutes) {
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 60;
    const std::optional<qint64> m = whole_number(minutes);
    return m && *m <= limit && *m >= -limit ? *m * 60 : 0;
}

// What the clean-up's scan has done so far, after its line.
QString scan_progress(const ScanProgress::Counts& c) {
    if (c.folders_total > 0) return QStringLiteral("  %1 of %2 folders").arg(c.folders).arg(c.folders_total);
    if (c.histories_total > 0) return QStringLiteral("  %1 of %2 mockups read").arg(c.histories).arg(c.histories_total);
    return {};
}

}  // namespace

bool App::_inputs_refused() {
    if (!QFileInfo(_history->nml_path.get()).isFile()) {
        _log(QStringLiteral("no nml file selected."), LogTag::warn);
        return true;
    }
    if (_methods->method.get() == NameMethod::txt_custom && _methods->custom_txt.get().isEmpty()) {
        _log(QStringLiteral("no custom txt file selected."), LogTag::warn);
        return true;
    }
    return false;
}

PreviewRequest App::_names_request() {
    return {_history->nml_path.get(),        _methods->method.get(),        _methods->custom_txt.get(),
            _history->requested_tracks(),    _methods->post_cross.get(),    _methods->post_scramble.get(),
            _cancel};
}

void App::_run_preview() {
    if (running || _inputs_refused()) return;
    _clear_log();
    _set_running(true);
    _start_job(_names_request());
}

void App::_run_generate() {
    if (running) return;
    // Lexicon may have been started since the window opened: the banner says so now, and
    // the first probe's answer, should it still come, says nothing any more.
    _lexicon_probe = desktop_seam().probe_lexicon();
    LexiconProbe& lexicon = *_lexicon_probe;
    _show_lexicon_banner(lexicon);
    if (_inputs_refused()) return;
    std::optional<MockupDate> mockup_day;
    const QString year = _history->fake_year.get(), month = _history->fake_month.get(), day = _history->fake_day.get();
    // Empty fields keep the source's own date; a date half typed is a mistake, not a wish.
    if (!(year.isEmpty() && month.isEmpty() && day.isEmpty())) {
        const std::variant<MockupDate, QString> date = mockup_date(year, month, day);
        if (const auto* why = std::get_if<QString>(&date)) {
            _log(QStringLiteral("invalid date: ") + *why + QLatin1Char('.'), LogTag::warn);
            return;
        }
        mockup_day = std::get<MockupDate>(date);
    }
    // Lexicon rewrites its library while it runs; the DJ may know better.
    if (lexicon.running() &&
        dialog_seam().ask(root, QStringLiteral("Lexicon is open"), QStringLiteral("Lexicon is open — generate anyway?"),
                          false) != Answer::Yes) {
        _log(QStringLiteral("nothing generated: Lexicon is open."));
        return;
    }

    GenerateRequest request = generate_request(
        _names_request(), {.editor_names = _editor->_get_editor_names(),
                           .date = mockup_day,
                           .start_nudge_secs = nudge_seconds(_history->start_nudge_m.get()),
                           .end_nudge_secs = nudge_seconds(_history->end_nudge_m.get()),
                           .own_links_folder = _methods->own_links_folder.get(),
                           .leave_out_cover_art = _methods->leave_out_cover_art.get()});
    if (!request.editor_names) {
        _generate(std::move(request));
        return;
    }
    // Names edited after the preview may show a real text again: the history's real texts are
    // looked up on a worker, and the poll brings the answer to _ask_real_names.
    _pending_generate = request;
    _set_running(true);
    _start_job(NamesCheckRequest{request.nml_path, *request.editor_names});
}

void App::_ask_real_names(const RealNamesFound& found, GenerateRequest request) {
    if (!found.lines.isEmpty()) {
        const qsizetype shown = std::min(found.lines.size(), SHOWN_REAL_NAMES);
        QString question = QStringLiteral("%1 names still show a real artist or title:\n\n").arg(found.lines.size()) +
                           found.lines.first(shown).join(QLatin1Char('\n'));
        if (found.lines.size() > shown) question += QStringLiteral("\n  … and %1 more").arg(found.lines.size() - shown);
        question += QStringLiteral("\n\nGenerate anyway?");
        if (dialog_seam().ask(root, QStringLiteral("real names left"), question, false) != Answer::Yes) {
            _log(QStringLiteral("nothing generated: edit the names that show a real artist or title."));
            return;
        }
    }
    _generate(std::move(request));
}

void App::_generate(GenerateRequest request) {
    const QFileInfo source(request.nml_path);
    if (history_folder_files(source.absolutePath()).mockups.isEmpty()) {
        _start_generate(std::move(request));
        return;
    }
    // What a clean-up of the earlier mockups would remove is counted on the worker; the
    // question follows, and the generation with its answer.
    _pending_generate = std::move(request);
    _log(QStringLiteral("looking at the earlier mockups…"));
    _start_scan(CleanupScanRequest{source.absolutePath(), source.fileName()});
}

void App::_start_generate(GenerateRequest request) {
    _clear_log();
    _set_running(true);
    request.cancel = _cancel;  // the flag of this job, which the output pane's cancel requests
    if (request.fake_prefix)
        if (const QString note = date_without_stamp_note(QFileInfo(request.nml_path).fileName()); !note.isEmpty())
            _log(note, LogTag::warn);
    _start_job(std::move(request));
}

void App::_ask_previous_mockup(const CleanupPlan& plan, GenerateRequest request) {
    if (plan.all.mockups.isEmpty()) {  // gone since the window looked
        _start_generate(std::move(request));
        return;
    }
    const CleanupCounts own = plan.history.value_or(CleanupCounts{});
    const qsizetype others = plan.all.mockups.size() - own.mockups.size();
    const auto choice = [](const QString& line, const CleanupCounts& counts) {
        return QStringLiteral("\n  ") + line + QStringLiteral("\n      ") +
               cleanup_summary(counts).join(QStringLiteral("\n      "));
    };
    QString text = own.mockups.isEmpty() ? QStringLiteral("this folder holds mockups of other histories only.")
                                         : QStringLiteral("a previous mockup of this history exists.");
    if (!own.mockups.isEmpty() && others > 0)
        text += QStringLiteral("\nthe folder's %1 other mockup(s) stay unless you choose Yes to All.").arg(others);
    text += QStringLiteral("\n\nclean up before generating?\n");
    QList<Answer> answers;
    if (!own.mockups.isEmpty()) {
        answers.append(Answer::Yes);
        text += choice(QStringLiteral("Yes — clean up this history's mockups, then generate:"), own);
    }
    if (others > 0) {
        answers.append(Answer::YesToAll);
        text += choice(QStringLiteral("Yes to All — clean up every mockup of this folder, then generate:"), plan.all);
    }
    answers += {Answer::No, Answer::Cancel};
    text += QStringLiteral("\n  No — generate without cleaning up\n  Cancel — abort");

    switch (dialog_seam().choose(root, QStringLiteral("previous mockup found"), text, answers)) {
    case Answer::Cancel:
        _log(CLEANUP_CANCELLED);
        return;
    case Answer::Yes: request.clean_first = CleanFirst::this_history; break;
    case Answer::YesToAll: request.clean_first = CleanFirst::every_mockup; break;
    case Answer::No: break;
    }
    _start_generate(std::move(request));
}

void App::_run_cleanup() {
    if (running) return;
    std::optional<QString> folder = history_folder;
    if (const QFileInfo loaded(_history->nml_path.get()); loaded.isFile()) folder = loaded.absolutePath();
    if (!folder) {
        _log(QStringLiteral("could not locate Traktor History folder.\nopen an NML file first to set the directory."),
             LogTag::warn);
        return;
    }

    // Counting what the clean-up would remove walks the music folders: on the worker.
    _log(QStringLiteral("scanning the music folders…"));
    _start_scan(CleanupScanRequest{*folder, std::nullopt});
}

void App::_start_scan(CleanupScanRequest scan) {
    _set_running(true);
    scan.cancel = _cancel;
    _output->_wait_on_last_line([progress = scan.progress] { return scan_progress(progress.counts()); }, 200);
    _start_job(std::move(scan));
}

void App::_ask_cleanup(const CleanupPlan& plan) {
    if (plan.all.mockups.isEmpty()) {
        _log(QStringLiteral("nothing to clean up."), LogTag::ok);
        return;
    }
    const QString question = QStringLiteral("folder: ") + plan.history_folder + QStringLiteral("\n\n") +
                             cleanup_summary(plan.all).join(QLatin1Char('\n')) + QStringLiteral("\n\ncontinue?");
    if (dialog_seam().ask(root, QStringLiteral("deep scan cleanup"), question, false) != Answer::Yes) {
        _log(CLEANUP_CANCELLED);
        return;
    }

    _clear_log();
    _set_running(true);
    _start_job(CleanupRequest{plan.history_folder});
}

}  // namespace quillory::ui
