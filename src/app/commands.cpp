// The three commands: each checks its inputs, asks what the folder makes necessary, takes
// copies of the window's values and hands them to a worker.
#include "app/app.h"

#include "app/controls/whole_number.h"
#include "app/dialogs.h"
#include "app/panels/method_panel.h"
#include "app/panels/name_editor.h"
#include "core/history/mockup_date.h"
#include "core/jobs/history_folder.h"

#include <QFileInfo>
#include <limits>

namespace quillory::ui {

namespace {

// Minutes as typed, in seconds; anything that is no whole number of seconds counts as 0.
qint64 nudge_seconds(const QString& minutes) {
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 60;
    const std::optional<qint64> m = whole_number(minutes);
    return m && *m <= limit && *m >= -limit ? *m * 60 : 0;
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
    // Lexicon may have been started since the window opened: the banner says so now.
    LexiconProbe lexicon;
    _show_lexicon_banner(lexicon);
    if (_inputs_refused()) return;
    const QString source = _history->nml_path.get();
    const QFileInfo source_info(source);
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

    bool clean_first = false;
    if (!history_folder_files(source_info.absolutePath()).mockups.isEmpty()) {
        const Answer answer = dialog_seam().ask(
            root, QStringLiteral("previous mockup found"),
            QStringLiteral("a previous mockup NML exists.\n\nclean up before generating?\n\n"
                           "  Yes — remove old symlinks + delete mockup NML, then generate\n"
                           "  No — generate without cleaning up\n"
                           "  Cancel — abort"),
            true);
        if (answer == Answer::Cancel) return;
        clean_first = answer == Answer::Yes;
    }

    _clear_log();
    _set_running(true);
    _start_job(generate_request(_names_request(), {_editor->_get_editor_names(), mockup_day,
                                                   nudge_seconds(_history->start_nudge_m.get()),
                                                   nudge_seconds(_history->end_nudge_m.get()), clean_first}));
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

    // Counting what the clean-up would remove walks every music folder: on the worker.
    _log(QStringLiteral("scanning the music folders…"));
    _set_running(true);
    _start_job(CleanupScanRequest{*folder});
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
