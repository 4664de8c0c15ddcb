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
#include "core/jobs/history_folder.h"
#include "core/jobs/real_texts.h"

#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace quillory::ui {

namespace {

// Minutes as typed, in seconds; anything that is no whole number of seconds counts as 0.
qint64 nudge_seconds(const QString& minutes) {
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 60;
    const std::optional<qint64> m = whole_number(minutes);
    return m && *m <= limit && *m >= -limit ? *m * 60 : 0;
}

// What the clean-up's scan has done so far, after its line.
QString scan_progress(const ScanProgress::Counts& c) {
    if (c.folders_total > 0) return QStringLiteral("  %1 of %2 folders").arg(c.folders).arg(c.folders_total);
    if (c.histories_total > 0) return QStringLiteral("  %1 of %2 history files read").arg(c.histories).arg(c.histories_total);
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
    _lexicon_probe = std::make_unique<LexiconProbe>();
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

    GenerateRequest request =
        generate_request(_names_request(), {_editor->_get_editor_names(), mockup_day,
                                            nudge_seconds(_history->start_nudge_m.get()),
                                            nudge_seconds(_history->end_nudge_m.get())});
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
    if (!history_folder_files(QFileInfo(request.nml_path).absolutePath()).mockups.isEmpty()) {
        const Answer answer = dialog_seam().ask(
            root, QStringLiteral("previous mockup found"),
            QStringLiteral("a previous mockup NML exists.\n\nclean up before generating?\n\n"
                           "  Yes — remove old symlinks + delete mockup NML, then generate\n"
                           "  No — generate without cleaning up\n"
                           "  Cancel — abort"),
            true);
        if (answer == Answer::Cancel) return;
        request.clean_first = answer == Answer::Yes;
    }

    _clear_log();
    _set_running(true);
    request.cancel = _cancel;
    if (request.fake_prefix)
        if (const QString note = date_without_stamp_note(QFileInfo(request.nml_path).fileName()); !note.isEmpty())
            _log(note, LogTag::warn);
    _start_job(std::move(request));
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

    // Counting what the clean-up would remove walks every music folder: on the worker, with
    // its count in view and the cancel button beside it.
    _log(QStringLiteral("scanning the music folders…"));
    _set_running(true);
    CleanupScanRequest scan{*folder, {}, _cancel};
    _output->_wait_on_last_line([progress = scan.progress] { return scan_progress(progress.counts()); }, 200);
    _start_job(std::move(scan));
}

void App::_ask_cleanup(const CleanupPlan& plan) {
    if (plan.scan_count == 0 && plan.delete_count == 0) {
        _log(QStringLiteral("nothing to clean up."), LogTag::ok);
        return;
    }
    QString question = QStringLiteral("folder: ") + plan.history_folder + QStringLiteral("\n\n") +
                       QStringLiteral("scanning %1 history NML(s) across all sessions").arg(plan.scan_count);
    if (plan.delete_count != 0)
        question += QStringLiteral("\ndeleting %1 mockup NML/sidecar file(s)").arg(plan.delete_count);
    question += QStringLiteral("\n\nwill remove %1 symlink(s) made by this tool in the referenced music directories.")
                    .arg(plan.links);
    if (plan.kept != 0)
        question += QStringLiteral("\nkeeping %1 symbolic links that point to other folders.").arg(plan.kept);
    question += QStringLiteral("\ncontinue?");
    if (dialog_seam().ask(root, QStringLiteral("deep scan cleanup"), question, false) != Answer::Yes) return;

    _clear_log();
    _set_running(true);
    _start_job(CleanupRequest{plan.history_folder});
}

}  // namespace quillory::ui
