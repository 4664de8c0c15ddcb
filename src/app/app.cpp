#include "app/app.h"

#include "app/desktop/desktop_regions.h"
#include "app/log_batch.h"
#include "app/palette.h"
#include "app/panels/method_panel.h"
#include "app/panels/mockup_row.h"
#include "app/panels/name_editor.h"
#include "app/panels/output_pane.h"
#include "app/settings_dialog.h"
#include "app/widget_style.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileOpenEvent>
#include <QDir>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <chrono>
#include <utility>

namespace quillory::ui {

int window_height(int screen_height) { return std::min(920, screen_height - 60); }

App::App(QWidget* root_window)
    : QObject(root_window), root(root_window) {
    // A few directory listings: cheap enough to wait for.
    history_folder = desktop_seam().traktor_history_folder();

    root->setWindowTitle(QStringLiteral("Quillory"));
    set_background(root, BG);
    root->installEventFilter(this);  // the close request, also the macOS Quit command's
    // macOS hands a history dropped on the Dock icon, or opened with "Open With", to the
    // application as a file-open event.
    QCoreApplication::instance()->installEventFilter(this);

    _poll_timer.setSingleShot(true);
    connect(&_poll_timer, &QTimer::timeout, this, &App::_poll_queue);
    _build_main_ui();
}

void App::_build_main_ui() {
    root->resize(600, window_height(root->screen()->geometry().height()));
    root->setMinimumSize(MIN_WINDOW);

    _regions = region_column(root);

    _build_header();
    _build_desktop_regions();
    _history = new HistoryPanel(root);
    add_region(_regions, _history, 0, 0, 0);
    add_separator(_regions, root, 12, 2, 2);
    _methods = new MethodPanel(root);
    add_region(_regions, _methods, 0, 0, 0);
    _sablewick_row = new MockupRow(root);
    add_region(_regions, _sablewick_row, 0, 0, 4);
    _preview_flow = new PreviewFlow(_desk(), this);
    _generate_flow = new GenerateFlow(_desk(), this);
    _cleanup_flow = new CleanupFlow(_desk(), this);
    _build_paned_window();
    _wire_panels();
    _add_shortcuts();
    _order_tabs();

    _poll_queue();
}

void App::_build_paned_window() {
    _pane = new QSplitter(Qt::Vertical, root);
    _pane->setObjectName(QStringLiteral("paned_window"));
    set_background(_pane, BG3);
    _pane->setHandleWidth(6);
    _pane->setFrameShape(QFrame::NoFrame);
    // Dragging the sash stops at each pane's least: neither the output nor the names vanish.
    _pane->setChildrenCollapsible(false);
    _pane->setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; margin: 1px; }").arg(BG3));
    _output = new OutputPane(_pane);
    // The name editor pane goes in above this one.
    _pane->addWidget(_output);
    _pane->setStretchFactor(_pane->indexOf(_output), 1);
    add_region(_regions, _pane, 12, 0, 12, 1);
    // Built with the window, placed in the paned window by the first list of names.
    _editor = new NameEditor(root, _pane);
}

void App::_wire_panels() {
    connect(_history, &HistoryPanel::log, this, &App::_log);
    connect(_history, &HistoryPanel::browse_clicked, this, &App::_browse_nml);
    connect(_history, &HistoryPanel::history_changed, this, &App::_on_history_changed);
    connect(_methods, &MethodPanel::preview_clicked, this, &App::_run_preview);
    connect(_methods, &MethodPanel::generate_clicked, this, &App::_run_generate);
    connect(_methods, &MethodPanel::cleanup_clicked, this, &App::_run_cleanup);
    connect(_methods, &MethodPanel::log, this, &App::_log);
    connect(this, &App::running_changed, _methods, &MethodPanel::set_running);
    connect(_preview_flow, &PreviewFlow::names_ready, this, &App::names_ready);
    connect(_generate_flow, &GenerateFlow::mockup_written, this, &App::mockup_written);
    connect(_cleanup_flow, &CleanupFlow::cleaned, this,
            [this] { _sablewick_row->_fill_sablewick_row(_history->nml_path.get()); });
    connect(this, &App::names_ready, _editor, &NameEditor::_fill_editor);
    // The table's rows follow the count and the nudges as they change; a nudge that is no
    // whole number of minutes counts as 0, as in the generation.
    const auto follow = [this] {
        const auto seconds = [](const QString& minutes) { return read_nudge({}, minutes).value_or(0); };
        _editor->follow(_history->track_count.get(), seconds(_history->start_nudge_m.get()), seconds(_history->end_nudge_m.get()));
    };
    for (BoundText* nudge : {&_history->start_nudge_m, &_history->end_nudge_m}) nudge->observe(_editor, follow);
    _history->track_count.observe(_editor, follow);
    follow();
    connect(_editor, &NameEditor::log, this, &App::_log);
    connect(this, &App::mockup_written, _sablewick_row, &MockupRow::_fill_sablewick_row);
    connect(_sablewick_row, &MockupRow::log, this, &App::_log);
    connect(_sablewick_row, &MockupRow::filled, this, &App::_order_tabs);
    connect(_output, &OutputPane::cancel_clicked, this, [this] { _cancel.request(); });
}

void App::_add_shortcuts() {
    const std::pair<QKeyCombination, void (App::*)()> keys[] = {
        {Qt::CTRL | Qt::Key_O, &App::_browse_nml},
        {Qt::CTRL | Qt::Key_P, &App::_run_preview},
        {Qt::CTRL | Qt::Key_G, &App::_run_generate},
        {Qt::CTRL | Qt::Key_Comma, &App::_show_api_settings},
        {Qt::CTRL | Qt::Key_Q, &App::_on_quit},
    };
    for (const auto& [key, command] : keys)
        connect(new QShortcut(QKeySequence(key), root), &QShortcut::activated, this, command);
}

void App::_order_tabs() {
    // The open-mockup button is made later and the name editor is placed above the output
    // pane that was made before it: each joins the chain where it stands in the window.
    QList<QWidget*> chain{_methods->findChild<RoundedButton*>(QStringLiteral("clean_btn"))};
    for (const QWidget* part : {static_cast<QWidget*>(_sablewick_row), static_cast<QWidget*>(_editor),
                                static_cast<QWidget*>(_output)})
        for (QWidget* w : part->findChildren<QWidget*>())
            if (w->focusPolicy() & Qt::TabFocus) chain << w;
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) QWidget::setTabOrder(chain[i], chain[i + 1]);
}

// Never smaller than MIN_WINDOW, nor than the content needs at the current width: a row
// shown, a longer path or a font tip raise the floor, and the window grows to it. With
// wrapped text the layout's plain minimum is its height at its narrow preferred width,
// more than the current width needs; only the height at the current width counts then.
void App::_fit_minimum_size() {
    if (!_regions) return;
    QSize need = _regions->totalMinimumSize();
    if (_regions->hasHeightForWidth()) need.setHeight(_regions->totalMinimumHeightForWidth(root->width()));
    root->setMinimumSize(need.expandedTo(MIN_WINDOW));
}

RoundedButton* App::_btn(QWidget* parent, const QString& text, std::function<void()> command, bool accent,
                         std::optional<int> width, int padx) {
    return make_button(parent, text, std::move(command), accent, width, padx);
}

void App::_browse_nml() { _history->_browse_nml(history_folder.value_or(QDir::homePath())); }

void App::_set_nml(const QString& path) { _history->_set_nml(path); }

void App::_log(const QString& message, LogTag tag) { _output->_log(message, tag); }

void App::_clear_log() { _output->_clear_log(); }

void App::_set_running(bool state) {
    running = state;
    if (state) _cancel = Cancel{};  // a fresh flag for each job
    else _output->_end_wait();
    emit running_changed(state);
}

void App::_show_event(const JobEvent& event) {
    if (const auto* line = std::get_if<LogLine>(&event)) _log(line->message, line->tag);
    else if (const auto* waiting = std::get_if<Waiting>(&event)) _output->_wait_on_service(waiting->since, waiting->cancellable);
    else _output->_show_progress(std::get<Progress>(event));
}

void App::_poll_queue() {
    if (_icon_images.valid() && _icon_images.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        _show_header_icon();
    for (const JobEvent& event : shown_events(log_q.take_all())) _show_event(event);
    if (std::optional<JobResult> result = done_q.try_get()) {
        _set_running(false);
        // One job runs at a time: only the flow that started it is not idle, and takes it.
        _preview_flow->job_done(*result);
        _generate_flow->job_done(*result);
        _cleanup_flow->job_done(*result);
    }
    _poll_timer.start(80);
}

// One dialog at a time: a second press brings the open one forward, so that two dialogs
// never show different keys.
void App::_show_api_settings() {
    if (!_keys_dialog) _keys_dialog = new ApiKeysDialog(root);
    _keys_dialog->show();
    _keys_dialog->raise();
    _keys_dialog->activateWindow();
}

// The desktop probes, none of which the window needs to show: the font families, Lexicon
// (pgrep), and reading and resampling the header icon on a thread of its own. Each fills its
// place when it has its answer.
void App::_after_first_paint() {
    _show_font_tip();
    // A generate pressed meanwhile has probed already, and its answer stands.
    if (!_lexicon_probe) {
        _lexicon_probe = desktop_seam().probe_lexicon();
        _lexicon_probe->when_answered([this] { _show_lexicon_banner(*_lexicon_probe); });
    }
    _icon_images = std::async(std::launch::async,
                              [folder = icon_folder()(), ratio = root->devicePixelRatioF()] {
                                  const QImage source = icon_image(folder);
                                  return std::pair{source, header_icon_image(source, ratio)};
                              });
}

void App::_on_history_changed(const QString& nml_path) {
    _preview_flow->history_changed();
    _generate_flow->history_changed();
    if (_editor->_get_editor_names()) {
        _editor->_remove_names();
        _log(NAMES_CLEARED);
    }
    _sablewick_row->_fill_sablewick_row(nml_path);
}

// Closing the window ends the program; a running job is abandoned with it.
void App::_on_quit() {
    // The windows that belong to this one (API keys dialogs) close first, keeping what they hold.
    for (QWidget* child : root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isWindow()) child->close();
    root->hide();
    root->deleteLater();
    QCoreApplication::quit();
}

bool App::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::FileOpen) {
        _set_nml(static_cast<QFileOpenEvent*>(event)->file());
        root->raise();
        root->activateWindow();
        return true;
    }
    if (watched == root && event->type() == QEvent::Close) {
        event->accept();
        _on_quit();
        return true;
    }
    if (watched == root && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        _fit_minimum_size();
    // What can wait for the window to show: right after its first paint.
    if (watched == root && event->type() == QEvent::Paint && !std::exchange(_painted, true))
        QTimer::singleShot(0, this, &App::_after_first_paint);
    return QObject::eventFilter(watched, event);
}

}  // namespace quillory::ui
