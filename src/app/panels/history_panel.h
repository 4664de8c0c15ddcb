#pragma once
// The history panel: the drop zone, the path label and the timing row (the mockup's date,
// the nudges, the start label, the end estimate and the track count), and loading a
// history file into them.

#include "app/controls/bound_value.h"
#include "app/controls/track_count_control.h"
#include "core/choices/choices.h"
#include "core/history/history_timing.h"
#include "core/log.h"

#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>

namespace quillory::ui {

// Drag and drop of files from the desktop.
#if QT_CONFIG(draganddrop)
inline constexpr bool HAS_DND = true;
#else
inline constexpr bool HAS_DND = false;
#endif

// What the loaded history file told (all 0 at first).
struct LoadedHistory {
    qint64 start_secs = 0;   // its first start time
    HistoryTiming timing;    // of its playlist section; an average of 0 means no estimate
    qint64 count = 0;        // its entry count
};

// Object name "history_panel". Named children: "drop_label", "browse_btn", "path_label",
// "fake_year", "fake_month", "fake_day", "start_nudge", "end_nudge", "current_start_label",
// "end_estimate_label" and "track_count".
class HistoryPanel : public QWidget {
    Q_OBJECT
public:
    explicit HistoryPanel(QWidget* parent);

    // The loaded file and the values typed or stepped in the timing row.
    BoundText nml_path;
    BoundText fake_year, fake_month, fake_day;
    BoundText start_nudge_m{QStringLiteral("0")};
    BoundText end_nudge_m{QStringLiteral("0")};
    BoundInt track_count{35};

    const LoadedHistory& loaded() const { return _loaded; }
    // The number of tracks the mockup will hold; a count typed but not yet confirmed counts.
    int requested_tracks();
    // The mockup's choices of this panel: its track count, date and nudges (a nudge that is no
    // whole number of minutes counts as 0); the reason when the date fields hold no date.
    Result<MockupOptions> mockup_options();

public slots:
    // Loads a history file into the panel. A file that is no .nml, cannot be read or holds no
    // play history is refused with a warning, and the loaded one stays.
    void _set_nml(const QString& path);
    // Lets the user pick a history file, starting in folder.
    void _browse_nml(const QString& folder);

signals:
    void log(const QString& message, quillory::LogTag tag);
    // "browse…" was clicked; the window knows where to start.
    void browse_clicked();
    // Another history is loaded.
    void history_changed(const QString& nml_path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_drop_zone(QVBoxLayout* column);
    void build_path_label(QVBoxLayout* column);
    void build_timing_row(QVBoxLayout* column);
    // The drop label names the loaded file, or asks for one.
    void _show_loaded_name();
    // The drop zone while a file is dragged over it (absent: no drag).
    void _show_drag(const std::optional<QString>& path, bool history);
    // The path a drop names: its first local file, or the path its text names.
    static QString dropped_path(const QMimeData& dropped);
    // Loads the first local file of a drop, or the path its text names.
    void _on_drop(const QMimeData& dropped);
    // Refreshes the start label and the end estimate label.
    void _update_end_estimate();

    LoadedHistory _loaded;
    QFrame* _drop_frame = nullptr;
    QLabel* drop_label = nullptr;
    QLabel* _current_start_lbl = nullptr;
    QLabel* _end_est_lbl = nullptr;
    TrackCountControl* _track_count_ctrl = nullptr;
};

}  // namespace quillory::ui
