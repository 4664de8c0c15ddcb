// The three commands: each checks its inputs, takes copies of the window's values and
// starts its flow; the flows' side of the window.
#include "app/app.h"

#include "app/dialogs.h"
#include "app/panels/method_panel.h"
#include "app/panels/name_editor.h"
#include "app/panels/output_pane.h"

#include <QFileInfo>

namespace quillory::ui {

FlowDesk App::_desk() {
    return {.start = [this](JobRequest request) { _start(std::move(request)); },
            .log = [this](const QString& message, LogTag tag) { _log(message, tag); },
            .clear_log = [this] { _clear_log(); },
            .wait_on_job = [this] { _output->_wait_on_last_line([] { return QString(); }, 1000); },
            .loaded_history = [this] { return _history->nml_path.get(); },
            .dialog_parent = root};
}

void App::_start(JobRequest request) {
    _set_running(true);
    std::visit(
        [this](auto& r) {
            if constexpr (requires { r.cancel; }) r.cancel = _cancel;
        },
        request);
    _start_job(std::move(request));
}

bool App::_inputs_refused() {
    if (!QFileInfo(_history->nml_path.get()).isFile()) {
        _log(QStringLiteral("no nml file selected."), LogTag::warn);
        return true;
    }
    if (const Result<void> runs = check_name_choice(_methods->name_choice()); !runs) {
        _log(runs.reason(), LogTag::warn);
        return true;
    }
    return false;
}

void App::_run_preview() {
    if (running || _inputs_refused()) return;
    _preview_flow->start({_history->nml_path.get(), _methods->name_choice(), _history->requested_tracks()});
}

void App::_run_generate() {
    if (running) return;
    // Lexicon may have been started since the window opened: the banner says so now, and
    // the first probe's answer, should it still come, says nothing any more.
    _lexicon_probe = desktop_seam().probe_lexicon();
    LexiconProbe& lexicon = *_lexicon_probe;
    _show_lexicon_banner(lexicon);
    if (_inputs_refused()) return;
    const Result<MockupOptions> options = _history->mockup_options();
    if (!options) {
        _log(QStringLiteral("invalid date: ") + options.reason() + QLatin1Char('.'), LogTag::warn);
        return;
    }
    // Lexicon rewrites its library while it runs; the DJ may know better.
    if (lexicon.running() &&
        dialog_seam().ask(root, QStringLiteral("Lexicon is open"), QStringLiteral("Lexicon is open — generate anyway?"),
                          false) != Answer::Yes) {
        _log(QStringLiteral("nothing generated: Lexicon is open."));
        return;
    }

    _generate_flow->start({_history->nml_path.get(), _methods->name_choice(), _methods->with_hiding(*options),
                           _editor->_get_editor_names()});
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

    _cleanup_flow->start(*folder);
}

}  // namespace quillory::ui
