#pragma once
// The controller of the one main window: its state, its regions top to bottom, and its
// side of the job channel.

#include "app/bound_value.h"
#include "app/controls/rounded_button.h"
#include "app/controls/track_count_control.h"
#include "app/desktop.h"
#include "app/job_start.h"
#include "core/jobs/job_channel.h"
#include "core/names/name_method.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QObject>
#include <QPlainTextEdit>
#include <QSize>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace quillory::ui {

// Drag and drop of files from the desktop.
#if QT_CONFIG(draganddrop)
inline constexpr bool HAS_DND = true;
#else
inline constexpr bool HAS_DND = false;
#endif

// min(920, screen height - 60)
int window_height(int screen_height);

// The least window size; the content may need more (App keeps the window from going below it).
inline constexpr QSize MIN_WINDOW{500, 600};

class App : public QObject {
    Q_OBJECT
public:
    // Builds the whole window on root and starts polling; App lives as long as root.
    explicit App(QWidget* root);

    QWidget* root;

    BoundText nml_path;
    Bound<NameMethod> method{NameMethod::claude};
    BoundText custom_txt;
    // Workers share the channel, so that a job abandoned with the window still has its queues.
    std::shared_ptr<JobChannel> _channel = std::make_shared<JobChannel>();
    LogQueue& log_q = _channel->log_q;
    DoneQueue& done_q = _channel->done_q;
    bool running = false;
    std::optional<QString> history_folder;
    BoundInt track_count{35};
    BoundBool post_cross{false};
    BoundBool post_scramble{false};
    BoundText fake_year, fake_month, fake_day;
    BoundText start_nudge_m{QStringLiteral("0")};
    BoundText end_nudge_m{QStringLiteral("0")};

    // Read from the loaded history file.
    qint64 _nml_start_secs = 0;
    qint64 _last_starttime = 0;
    double _last_duration = 0;
    double _avg_duration = 0;
    qint64 _avg_dur_int = 0;
    qint64 _actual_count = 0;

    QLabel* drop_label = nullptr;
    QLabel* _current_start_lbl = nullptr;
    QLabel* _end_est_lbl = nullptr;
    TrackCountControl* _track_count_ctrl = nullptr;
    RoundedButton* preview_btn = nullptr;
    RoundedButton* gen_btn = nullptr;
    RoundedButton* clean_btn = nullptr;
    QSplitter* _pane = nullptr;
    QPlainTextEdit* log_text = nullptr;
    QFrame* _log_frame = nullptr;
    QFrame* _prefix_frame = nullptr;
    QWidget* custom_row = nullptr;
    QFrame* editor_frame = nullptr;
    QPlainTextEdit* editor_text = nullptr;
    QWidget* _sablewick_row = nullptr;

    // Where a job's result goes on: the name editor takes a preview's names, the
    // open-mockup row is rebuilt from the loaded file's folder after a mockup is written.
    std::function<void(const QStringList& names)> _show_names;
    std::function<void(const QString& nml_path)> _update_sablewick_button;

    RoundedButton* _btn(QWidget* parent, const QString& text, std::function<void()> command, bool accent = false,
                        std::optional<int> width = std::nullopt, int padx = 18);

    void _on_drop(const QMimeData& data);
    void _browse_nml();
    void _set_nml(const QString& path);
    void _update_end_estimate();
    void _set_running(bool state);
    void _poll_queue();
    void _log(const QString& message, LogTag tag = LogTag::normal);
    void _clear_log();
    void _on_quit();
    void _show_api_settings();

    void _on_method_change();
    void _browse_txt();
    void _clear_editor();
    std::optional<QStringList> _get_editor_names() const;
    void _run_preview();
    void _run_generate();
    void _run_cleanup();

    // Starts a command's job on a worker thread; tests swap it to see what a command
    // hands on without running the job.
    std::function<void(JobRequest request)> _start_job = [this](JobRequest request) {
        start_worker(std::move(request), _channel);
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Regions, top to bottom.
    void _build_main_ui();
    void _build_header();
    void _build_desktop_regions();  // font tip and Lexicon banner
    void _show_lexicon_banner();
    void _show_header_icon();
    void _build_drop_zone();
    void _build_path_label();
    void _build_timing_row();
    void _build_method_list();
    void _build_method_label();
    void _build_chaos_boosters();
    void _build_command_buttons();
    void _build_sablewick_row();
    void _build_name_editor();
    void _build_paned_window();
    // A region spanning the window with outer gaps (left and right; above, below).
    void _add_region(QWidget* region, int side, int above, int below, int stretch = 0);
    void _add_separator(int side, int above, int below);
    void _fit_minimum_size();

    QLabel* _lbl(QWidget* parent, const QString& text, bool bright = false);
    QLabel* _sep(QWidget* parent);
    QLineEdit* _ent(QWidget* parent, BoundText& variable, int width_chars);

    // The commands' shared refusals; true when one was logged.
    bool _inputs_refused();
    // Links and old mockups away before a generation; false when a file could not be deleted.
    bool _clean_before_generating(const QString& source);
    void _fill_editor(const QStringList& names);
    void _fill_sablewick_row(const QString& path);

    QVBoxLayout* _regions = nullptr;
    std::unique_ptr<LexiconProbe> _lexicon_probe;
    QFrame* _lexicon_banner = nullptr;
    // The icon image as read and as resampled for the header, made while the window is built.
    std::future<std::pair<QImage, QImage>> _icon_images;
    QWidget* _icon_box = nullptr;
    QFrame* _drop_frame = nullptr;
    QTimer _poll_timer;
};

}  // namespace quillory::ui
