#pragma once
// The controller of the one main window: it builds the regions top to bottom, wires its
// panels together, and keeps its side of the job channel.

#include "app/controls/rounded_button.h"
#include "app/desktop/desktop.h"
#include "app/flows/cleanup_flow.h"
#include "app/flows/generate_flow.h"
#include "app/flows/preview_flow.h"
#include "app/job_start.h"
#include "app/panels/history_panel.h"
#include "core/jobs/job_channel.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QSplitter>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace quillory::ui {

class ApiKeysDialog;
class MethodPanel;
class MockupRow;
class NameEditor;
class OutputPane;

// min(920, screen height - 60)
int window_height(int screen_height);

// The least window size; the content may need more (App keeps the window from going below it).
inline constexpr QSize MIN_WINDOW{500, 600};

// Builds, top to bottom: the header, the font tip, the Lexicon banner, the history panel
// ("history_panel"), the method panel ("method_panel"), the open-mockup row
// ("sablewick_row") and the paned window ("paned_window") with the name editor
// ("name_editor") above the output pane ("output_pane").
class App : public QObject {
    Q_OBJECT
public:
    // Builds the whole window on root and starts polling; App lives as long as root.
    explicit App(QWidget* root);

    QWidget* root;

    // Workers share the channel, so that a job abandoned with the window still has its queues.
    std::shared_ptr<JobChannel> _channel = std::make_shared<JobChannel>();
    LogQueue& log_q = _channel->log_q;
    DoneQueue& done_q = _channel->done_q;
    bool running = false;
    std::optional<QString> history_folder;

    // Starts a command's job on a worker thread; tests swap it to see what a command
    // hands on without running the job.
    std::function<void(JobRequest request)> _start_job = [this](JobRequest request) {
        start_worker(std::move(request), _channel);
    };

    // Entry points into the history panel.
    void _browse_nml();
    void _set_nml(const QString& path);

    void _set_running(bool state);
    void _poll_queue();
    // A job's line in the output pane; a wait or a count on its live last line.
    void _show_event(const JobEvent& event);
    void _log(const QString& message, LogTag tag = LogTag::normal);
    void _clear_log();

    void _run_preview();
    void _run_generate();
    void _run_cleanup();

signals:
    // A preview's names arrived.
    void names_ready(const quillory::PreviewNames& preview);
    // A mockup was written beside the loaded file nml_path.
    void mockup_written(const QString& nml_path);
    void running_changed(bool running);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RoundedButton* _btn(QWidget* parent, const QString& text, std::function<void()> command, bool accent = false,
                        std::optional<int> width = std::nullopt, int padx = 18);
    void _on_quit();
    void _show_api_settings();
    // Names and the open-mockup row belong to one history: another one empties the editor
    // and shows the mockups of its own folder.
    void _on_history_changed(const QString& nml_path);

    // Regions, top to bottom.
    void _build_main_ui();
    void _build_header();
    void _build_desktop_regions();  // font tip and Lexicon banner
    // Right after the first paint: the probes that the window can show without.
    void _after_first_paint();
    // The font tip shows when the window's font is missing.
    void _show_font_tip();
    // The banner says what the probe found; a probe that could not tell says so in the output.
    void _show_lexicon_banner(LexiconProbe& probe);
    void _show_header_icon();
    void _build_paned_window();
    void _wire_panels();
    // Cmd (Ctrl off macOS) with O, P, G and comma: browse, preview, generate, API keys.
    void _add_shortcuts();
    // Tab follows the window top to bottom, also through parts made or moved after it was built.
    void _order_tabs();
    void _fit_minimum_size();

    // The commands' shared refusals; true when one was logged.
    bool _inputs_refused();
    // The flows' side of the window.
    FlowDesk _desk();
    // Starts a flow's job: the window runs, and the request takes the job's cancel flag.
    void _start(JobRequest request);

    QVBoxLayout* _regions = nullptr;
    HistoryPanel* _history = nullptr;
    MethodPanel* _methods = nullptr;
    MockupRow* _sablewick_row = nullptr;
    QSplitter* _pane = nullptr;
    NameEditor* _editor = nullptr;
    OutputPane* _output = nullptr;

    // Started after the first paint; the banner takes its answer when it comes. A probe of
    // generate's replaces it.
    std::unique_ptr<LexiconProbe> _lexicon_probe;
    QFrame* _lexicon_banner = nullptr;
    QWidget* _font_tip = nullptr;
    bool _painted = false;  // the window's first paint has come
    // The icon image as read and as resampled for the header, made after the first paint;
    // the poll shows it once it is ready.
    std::future<std::pair<QImage, QImage>> _icon_images;
    QWidget* _icon_box = nullptr;
    QTimer _poll_timer;
    // The window's flows, each started by its command and driven by its jobs' results.
    PreviewFlow* _preview_flow = nullptr;
    GenerateFlow* _generate_flow = nullptr;
    CleanupFlow* _cleanup_flow = nullptr;
    // The API keys dialog while it is open.
    QPointer<ApiKeysDialog> _keys_dialog;
    // The running job's: the output pane's cancel button requests it.
    Cancel _cancel;
};

}  // namespace quillory::ui
