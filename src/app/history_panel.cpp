// The history panel: the drop zone, the path label and the timing row, and loading a
// history file into them.
#include "app/app.h"

#include "app/controls/nudge_control.h"
#include "app/dialogs.h"
#include "app/fonts.h"
#include "app/input_path.h"
#include "app/palette.h"
#include "app/whole_number.h"
#include "app/widget_style.h"
#include "core/history/history_reading.h"
#include "core/history/time_rewrite.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QUrl>
#include <algorithm>
#include <numeric>

namespace quillory::ui {

namespace {

// The loaded path: wrapped at 640 pixels (or the row's width, when narrower) with lines
// aligned left; a path that fits on one line stands centred in the row.
class PathRow : public QWidget {
public:
    explicit PathRow(QWidget* parent) : QWidget(parent), label_(new QLabel(this)) {
        label_->setWordWrap(true);
        label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QLabel* label() const { return label_; }
    // A new text can change the needed height, so updateGeometry has the layout measure the row
    // again. The label is also placed at once, because a row that keeps its size gets no resize
    // event.
    void show_path(const QString& path) {
        label_->setText(path);
        updateGeometry();
        place();
    }
    bool hasHeightForWidth() const override { return true; }
    // An empty path takes no height, so the row collapses until a file is loaded. Otherwise the
    // label measures the text at the same capped width that place uses as its limit.
    int heightForWidth(int width) const override {
        return label_->text().isEmpty() ? 0 : label_->heightForWidth(wrap_width(width));
    }
    // The width hint is 0 and so is the minimum, so a long path wraps inside the window instead of
    // widening it.
    QSize sizeHint() const override { return {0, heightForWidth(width())}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    static int wrap_width(int width) { return std::min(width, 640); }
    // Gives the label its one-line width, capped by the wrap width, and centres it. In a row 800
    // wide, text of 299 gets 300 at x 250, while text of 2000 gets 640 at x 80 and wraps.
    void place() {
        const int one_line = label_->fontMetrics().horizontalAdvance(label_->text()) + 1;
        const int w = std::min(one_line, wrap_width(width()));
        label_->setGeometry((width() - w) / 2, 0, w, height());
    }
    QLabel* label_;
};

QString clock(qint64 secs) {
    return QStringLiteral("%1:%2").arg(secs / 3600, 2, 10, QLatin1Char('0')).arg(secs % 3600 / 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

void App::_build_drop_zone() {
    _drop_frame = new QFrame(root);
    set_background(_drop_frame, BG2);
    auto* row = new QHBoxLayout(_drop_frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    drop_label = new QLabel(QStringLiteral("drop .nml file here"), _drop_frame);
    drop_label->setFont(ui_font(12));
    set_foreground(drop_label, DIM);
    drop_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    drop_label->setContentsMargins(0, 14, 0, 14);
    drop_label->setCursor(Qt::PointingHandCursor);
    // A long file name is cut at the label's end instead of widening the window.
    drop_label->setSizePolicy(QSizePolicy::Ignored, drop_label->sizePolicy().verticalPolicy());
    add_with_gaps(row, drop_label, {12, 0, 12, 0}, 1);

    if constexpr (HAS_DND) {
        for (QWidget* target : {static_cast<QWidget*>(drop_label), static_cast<QWidget*>(_drop_frame)}) {
            target->setAcceptDrops(true);
            target->installEventFilter(this);
        }
    } else {
        auto* note = new QLabel(QStringLiteral("drag & drop unavailable — use browse…"), _drop_frame);
        note->setFont(sans_font(QStringLiteral("SF Pro Text"), 10));
        set_foreground(note, DIM);
        row->addWidget(note);
    }

    add_with_gaps(row, _btn(_drop_frame, QStringLiteral("browse…"), [this] { _browse_nml(); }), {12, 8, 12, 8});
    _add_region(_drop_frame, 12, 10, 0);
}

void App::_build_path_label() {
    auto* row = new PathRow(root);
    row->label()->setFont(mono_font(10));
    set_foreground(row->label(), DIM);
    nml_path.observe(row, [this, row] { row->show_path(nml_path.get()); });
    _add_region(row, 12, 2, 0);
}

QLabel* App::_lbl(QWidget* parent, const QString& text, bool bright) {
    auto* label = new QLabel(text, parent);
    label->setFont(ui_font(9));
    set_foreground(label, bright ? QStringLiteral("#888") : QStringLiteral("#555"));
    label->setContentsMargins(0, 0, 0, 0);
    return label;
}

QLabel* App::_sep(QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("·"), parent);
    label->setFont(ui_font(9));
    set_foreground(label, QStringLiteral("#3a3a3a"));
    label->setContentsMargins(1, 0, 1, 0);
    return label;
}

// Ties a line edit and a BoundText together in both directions. The handlers hold the variable by
// reference, so it must outlive the entry.
QLineEdit* App::_ent(QWidget* parent, BoundText& variable, int width_chars) {
    auto* entry = new QLineEdit(variable.get(), parent);
    entry->setFont(mono_font(10));
    set_background(entry, BG);
    set_foreground(entry, ACCENT);
    entry->setFrame(false);
    entry->setAttribute(Qt::WA_MacShowFocusRect, false);
    entry->setAlignment(Qt::AlignCenter);
    entry->setTextMargins(0, 0, 0, 0);
    entry->setFixedWidth(QFontMetrics(entry->font()).horizontalAdvance(QString(width_chars, QLatin1Char('0'))) + 4);
    // textEdited fires for typing but not for setText, so writing the variable's value into the
    // entry does not set the variable again.
    connect(entry, &QLineEdit::textEdited, entry, [&variable](const QString& text) { variable.set(text); });
    variable.observe(entry, [entry, &variable] {
        // Typing has already put the text there; setting it again would move the cursor to the
        // end.
        if (entry->text() != variable.get()) entry->setText(variable.get());
    });
    return entry;
}

void App::_build_timing_row() {
    _prefix_frame = new QFrame(root);
    set_background(_prefix_frame, BG);
    auto* row = new QHBoxLayout(_prefix_frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QWidget* f = _prefix_frame;

    auto* calendar = new QLabel(QStringLiteral("📅"), f);
    calendar->setFont(sans_font(QStringLiteral("SF Pro"), 10));
    set_foreground(calendar, TEXT);
    add_with_gaps(row, calendar, {4, 0, 2, 0});

    const std::pair<QString, BoundText*> date_fields[] = {
        {QStringLiteral("y"), &fake_year}, {QStringLiteral(" m"), &fake_month}, {QStringLiteral(" d"), &fake_day}};
    for (const auto& [label, variable] : date_fields) {
        row->addWidget(_lbl(f, label));
        add_with_gaps(row, _ent(f, *variable, variable == &fake_year ? 4 : 2), {1, 2, 1, 0});
    }

    _current_start_lbl = new QLabel(f);
    _current_start_lbl->setFont(ui_font(9));
    set_foreground(_current_start_lbl, QStringLiteral("#444"));
    add_with_gaps(row, _current_start_lbl, {2, 0, 0, 0});

    const std::pair<QString, BoundText*> nudges[] = {{QStringLiteral("⇔s "), &start_nudge_m},
                                                     {QStringLiteral("⇔e "), &end_nudge_m}};
    for (const auto& [label, variable] : nudges) {
        row->addWidget(_sep(f));
        row->addWidget(_lbl(f, label, true));
        row->addWidget(new NudgeControl(f, *variable, BG));
        row->addWidget(_lbl(f, QStringLiteral(" m")));
    }
    row->addWidget(_sep(f));

    _end_est_lbl = new QLabel(f);
    _end_est_lbl->setFont(ui_font(9));
    set_foreground(_end_est_lbl, QStringLiteral("#444"));
    add_with_gaps(row, _end_est_lbl, {0, 0, 2, 0});
    row->addStretch(1);

    _track_count_ctrl = new TrackCountControl(f, track_count, BG);
    add_with_gaps(row, _track_count_ctrl, {0, 0, 4, 0});

    // Attached once the labels and the count control exist, because _update_end_estimate writes to
    // the labels and reads the count.
    for (BoundText* nudge : {&start_nudge_m, &end_nudge_m}) nudge->observe(this, [this] { _update_end_estimate(); });
    track_count.observe(this, [this] { _update_end_estimate(); });
    _add_region(_prefix_frame, 12, 0, 0);
}

// Takes one path per drop: the loop stops at the first local file. Text is tried only if no
// address is local.
void App::_on_drop(const QMimeData& data) {
    // Files arrive as addresses; the first local one is the dropped path.
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) {
            _set_nml(url.toLocalFile());
            return;
        }
    }
    if (data.hasText()) _set_nml(dropped_text_path(data.text()));
}

void App::_browse_nml() {
    const QString path = dialog_seam().open_file(root, QStringLiteral("Select NML history file"),
                                                 history_folder.value_or(QDir::homePath()),
                                                 QStringLiteral("NML files (*.nml);;All files (*)"));
    if (!path.isEmpty()) _set_nml(path);
}

// The order matters: the name is checked before anything changes, then come the date fields, start
// label, timing figures and track count, and last the estimate that combines them. A read failure
// leaves the new path on show, but no timing.
void App::_set_nml(const QString& path) {
    if (!path.toLower().endsWith(QLatin1String(".nml"))) {
        _log(QStringLiteral("not an .nml file."), LogTag::warn);
        return;
    }
    nml_path.set(path);
    const QString base = QFileInfo(path).fileName();
    drop_label->setText(QStringLiteral("📄  ") + base);
    set_foreground(drop_label, TEXT);
    _log(QStringLiteral("loaded: ") + base, LogTag::ok);

    // A name without a stamp leaves the date and nudges as they were. This comes before the labels
    // are written, so an estimate redone by the nudge observers from the previous file's figures
    // is replaced below.
    if (const std::optional<HistoryStamp> stamp = history_stamp(base)) {
        fake_year.set(stamp->year);
        fake_month.set(stamp->month);
        fake_day.set(stamp->day);
        start_nudge_m.set(QStringLiteral("0"));
        end_nudge_m.set(QStringLiteral("0"));
    }

    std::optional<QString> text;
    try {
        // On failure text stays empty, and the steps below treat the file as having no figures and
        // no entries.
        text = read_history_file(path);
    } catch (const std::exception&) {
        _current_start_lbl->clear();
    }
    if (text) {
        if (const std::optional<qint64> t = first_start_time(*text)) {
            _current_start_lbl->setText(QStringLiteral("↗") + clock(*t));
            _nml_start_secs = *t;
        } else {
            _current_start_lbl->clear();
            _nml_start_secs = 0;
        }
    }

    // A file without start times and durations to go by (unreadable, empty, or a duration
    // that is no number) has no estimate: nothing of the previous file stays on show.
    bool timed = false;
    if (text) {
        try {
            if (const std::optional<TextSpan> span = playlist_section(*text)) {
                const QStringView section = QStringView(*text).mid(span->start, span->size());
                const QList<qint64> starts = start_times(section);
                const QList<double> durs = durations(section);
                if (!starts.isEmpty() && !durs.isEmpty()) {
                    // Durations too large for whole seconds fail the step like any other bad value.
                    whole_seconds(durs.last());
                    // This and the check above run before the members are assigned, so a throw
                    // here cannot leave new figures mixed with old ones.
                    const qint64 avg_int = average_duration(durs);
                    _last_starttime = starts.last();
                    _last_duration = durs.last();
                    _avg_duration = std::accumulate(durs.begin(), durs.end(), 0.0) / double(durs.size());
                    _avg_dur_int = avg_int;
                    timed = true;
                }
            }
        } catch (const std::exception&) {
        }
    }
    // A zero average makes _update_end_estimate return early, so the cleared label stays empty.
    if (!timed) {
        _last_starttime = 0;
        _last_duration = 0;
        _avg_duration = 0;
        _avg_dur_int = 0;
        _end_est_lbl->clear();
    }

    // The entry count comes before the estimate, which adds tracks beyond it.
    const qsizetype n = text ? entry_count(*text) : 0;
    _actual_count = n;
    if (n != 0) _track_count_ctrl->set_current(n);
    else _track_count_ctrl->clear_current();

    // Called directly because the timing figures are plain members, and changing them notifies no
    // observer.
    _update_end_estimate();
}

// Works out the end time and length from the last track's start, the nudges and the chosen track
// count, then writes both labels. The start nudge moves start and end together, so it leaves the
// length alone; the end nudge moves just the end.
void App::_update_end_estimate() {
    if (!_end_est_lbl || _avg_duration == 0) return;
    const QString start_text = start_nudge_m.get(), end_text = end_nudge_m.get();
    // An empty nudge counts as 0. Text that is no whole number, such as a lone minus sign while
    // typing, keeps the previous estimate on show.
    const std::optional<qint64> start_m = start_text.isEmpty() ? 0 : whole_number(start_text);
    const std::optional<qint64> end_m = end_text.isEmpty() ? 0 : whole_number(end_text);
    if (!start_m || !end_m) return;
    // Every term is taken modulo a day first: the same time of day, and no overflow.
    const qint64 s = wrap_day(wrap_day(*start_m) * 60), e = wrap_day(wrap_day(*end_m) * 60);

    const qint64 n = track_count.get();
    // A count below the real one does not shorten the set: 15 against 20 gives 0, and 25 gives 5.
    const qint64 extra = _actual_count != 0 ? std::max<qint64>(0, n - _actual_count) : 0;
    // With added tracks, the last known track and each extra one count as an average track: 5
    // extra at 300 seconds give 6 * 300 = 1800. Without any, the real last duration is used.
    const qint64 last = extra > 0 ? wrap_day(extra + 1) * wrap_day(_avg_dur_int) : whole_seconds(_last_duration);
    const qint64 end = wrap_day(wrap_day(_last_starttime) + s + e + wrap_day(last));
    const qint64 start = shift_time(_nml_start_secs, s);
    // An end past midnight is smaller than the start, so the difference is wrapped: 22:00 to 01:00
    // is 3600 - 79200 = -75600, which becomes 10800, shown as 3h00m.
    const qint64 total = wrap_day(end - start);

    _end_est_lbl->setText(QStringLiteral("↘%1  %2h%3m")
                              .arg(clock(end))
                              .arg(total / 3600)
                              .arg(total % 3600 / 60, 2, 10, QLatin1Char('0')));
    _current_start_lbl->setText(QStringLiteral("↗") + clock(start));
}

}  // namespace quillory::ui
