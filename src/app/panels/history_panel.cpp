#include "app/panels/history_panel.h"

#include "app/controls/nudge_control.h"
#include "app/controls/rounded_button.h"
#include "app/desktop/fonts.h"
#include "app/dialogs.h"
#include "app/palette.h"
#include "app/panels/input_path.h"
#include "app/widget_style.h"
#include "core/failure.h"
#include "core/history/history_reading.h"
#include "core/history/time_rewrite.h"
#include "core/jobs/play_history.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QUrl>
#include <algorithm>
#include <tuple>
#include <utility>

namespace quillory::ui {

namespace {

// The lines of a path at most `width` pixels wide, broken after a "/" so that no folder or
// file name is split; only a name wider than a whole line breaks inside, where it must.
QStringList path_lines(const QString& path, const QFontMetrics& metrics, int width) {
    QStringList pieces;  // each folder with its "/", then the file name
    for (qsizetype from = 0; from < path.size();) {
        const qsizetype slash = path.indexOf(QLatin1Char('/'), from);
        const qsizetype end = slash < 0 ? path.size() : slash + 1;
        pieces.append(path.mid(from, end - from));
        from = end;
    }
    QStringList lines;
    QString line;
    const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; };
    for (const QString& piece : pieces) {
        if (fits(line + piece)) {
            line += piece;
            continue;
        }
        if (!line.isEmpty()) lines.append(std::exchange(line, QString()));
        // A name wider than a line: as many whole characters as fit, line after line.
        for (qsizetype i = 0; i < piece.size();) {
            const qsizetype step = piece.at(i).isHighSurrogate() && i + 1 < piece.size() ? 2 : 1;
            if (!line.isEmpty() && !fits(line + piece.mid(i, step))) lines.append(std::exchange(line, QString()));
            line += piece.mid(i, step);
            i += step;
        }
    }
    if (!line.isEmpty()) lines.append(line);
    return lines;
}

// The loaded path: wrapped at 640 pixels (or the row's width, when narrower) after a "/",
// lines aligned left; a path that fits on one line stands centred in the row.
class PathRow : public QWidget {
public:
    explicit PathRow(QWidget* parent) : QWidget(parent), label_(new QLabel(this)) {
        label_->setTextFormat(Qt::PlainText);
        label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QLabel* label() const { return label_; }
    void show_path(const QString& path) {
        path_ = path;
        updateGeometry();
        place();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const QStringList shown = lines(width);
        if (shown.isEmpty()) return 0;
        // Measured as the label draws its lines.
        return label_->fontMetrics()
            .boundingRect(QRect(0, 0, wrap_width(width), 1 << 20), Qt::AlignLeft | Qt::AlignTop,
                          shown.join(QLatin1Char('\n')))
            .height();
    }
    QSize sizeHint() const override { return {0, heightForWidth(width())}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    // The layout reads the height a Fixed row may take from sizeHint at the width it had;
    // a new width may wrap the path to another number of lines, so the layout asks again.
    void resizeEvent(QResizeEvent* event) override {
        if (event->oldSize().width() != width()) updateGeometry();
        place();
    }

private:
    static int wrap_width(int width) { return std::min(width, 640); }
    QStringList lines(int width) const {
        return path_.isEmpty() ? QStringList() : path_lines(path_, label_->fontMetrics(), wrap_width(width));
    }
    void place() {
        const QStringList shown = lines(width());
        label_->setText(shown.join(QLatin1Char('\n')));
        const int one_line = label_->fontMetrics().horizontalAdvance(path_) + 1;
        const int w = std::min(one_line, wrap_width(width()));
        label_->setGeometry((width() - w) / 2, 0, w, height());
    }
    QLabel* label_;
    QString path_;
};

QString clock(qint64 secs) {
    return QStringLiteral("%1:%2").arg(secs / 3600, 2, 10, QLatin1Char('0')).arg(secs % 3600 / 60, 2, 10, QLatin1Char('0'));
}

// The timing row's words and signs: large and bright enough to read on the dark ground.
constexpr int ROW_FONT = 11;

QLabel* small_label(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setFont(ui_font(ROW_FONT));
    set_foreground(label, DIM);
    label->setContentsMargins(0, 0, 0, 0);
    return label;
}

QLabel* dot(QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("·"), parent);
    label->setFont(ui_font(ROW_FONT));
    set_foreground(label, FAINT);
    label->setContentsMargins(2, 0, 2, 0);
    return label;
}

// A field's label: a click on it puts the typing into the field.
class FieldLabel : public QLabel {
public:
    FieldLabel(const QString& text, QWidget* parent, QWidget* field) : QLabel(text, parent) {
        setBuddy(field);
        setFont(ui_font(ROW_FONT));
        set_foreground(this, DIM);
        setCursor(Qt::IBeamCursor);
        setToolTip(field->toolTip());
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        buddy()->setFocus(Qt::MouseFocusReason);
        QLabel::mousePressEvent(event);
    }
};

// A date field of the timing row bound to variable, as wide as its placeholder ("YYYY"):
// a box that shows where to type, the accent frame while typing goes into it.
QLineEdit* entry(QWidget* parent, BoundText& variable, const QString& placeholder, const QString& tip) {
    auto* entry = new QLineEdit(variable.get(), parent);
    entry->setFont(mono_font(11));
    entry->setPlaceholderText(placeholder);
    entry->setToolTip(tip);
    entry->setAttribute(Qt::WA_MacShowFocusRect, false);
    entry->setAlignment(Qt::AlignCenter);
    entry->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 3px;"
                                        " padding: 0px 2px; }"
                                        "QLineEdit:focus { border-color: %2; }")
                             .arg(BG2, ACCENT, DIM));
    QPalette pal = entry->palette();
    pal.setColor(QPalette::PlaceholderText, QColor(FAINT));
    entry->setPalette(pal);
    entry->setFixedWidth(QFontMetrics(entry->font()).horizontalAdvance(placeholder) + 10);
    QObject::connect(entry, &QLineEdit::textEdited, entry, [&variable](const QString& text) { variable.set(text); });
    variable.observe(entry, [entry, &variable] {
        if (entry->text() != variable.get()) entry->setText(variable.get());
    });
    return entry;
}

}  // namespace

HistoryPanel::HistoryPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("history_panel"));
    QVBoxLayout* column = region_column(this);
    build_drop_zone(column);
    build_path_label(column);
    build_timing_row(column);
}

void HistoryPanel::build_drop_zone(QVBoxLayout* column) {
    _drop_frame = new QFrame(this);
    set_background(_drop_frame, BG2);
    auto* row = new QHBoxLayout(_drop_frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    drop_label = new QLabel(_drop_frame);
    drop_label->setObjectName(QStringLiteral("drop_label"));
    drop_label->setFont(ui_font(12));
    _show_loaded_name();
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

    RoundedButton* browse = make_button(_drop_frame, QStringLiteral("browse…"), [this] { emit browse_clicked(); });
    browse->setObjectName(QStringLiteral("browse_btn"));
    add_with_gaps(row, browse, {12, 8, 12, 8});
    add_region(column, _drop_frame, 12, 10, 0);
}

void HistoryPanel::build_path_label(QVBoxLayout* column) {
    auto* row = new PathRow(this);
    row->label()->setObjectName(QStringLiteral("path_label"));
    row->label()->setFont(mono_font(10));
    set_foreground(row->label(), DIM);
    nml_path.observe(row, [this, row] { row->show_path(nml_path.get()); });
    add_region(column, row, 12, 2, 0);
}

void HistoryPanel::build_timing_row(QVBoxLayout* column) {
    auto* f = new QFrame(this);
    f->setObjectName(QStringLiteral("timing_row"));
    set_background(f, BG);
    auto* row = new QHBoxLayout(f);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* calendar = new QLabel(QStringLiteral("📅"), f);
    calendar->setFont(sans_font(QStringLiteral("SF Pro"), 10));
    set_foreground(calendar, TEXT);
    add_with_gaps(row, calendar, {4, 0, 2, 0});

    const QString date_tip = QStringLiteral("the mockup's date, in its file name and its plays (empty: the history's own)");
    const std::tuple<QString, BoundText*, const char*, QString, QString> date_fields[] = {
        {QStringLiteral("y"), &fake_year, "fake_year", QStringLiteral("YYYY"), QStringLiteral("year — ") + date_tip},
        {QStringLiteral("m"), &fake_month, "fake_month", QStringLiteral("MM"), QStringLiteral("month — ") + date_tip},
        {QStringLiteral("d"), &fake_day, "fake_day", QStringLiteral("DD"), QStringLiteral("day — ") + date_tip}};
    for (const auto& [label, variable, name, placeholder, tip] : date_fields) {
        QLineEdit* field = entry(f, *variable, placeholder, tip);
        field->setObjectName(QLatin1String(name));
        auto* field_label = new FieldLabel(label, f, field);
        field_label->setObjectName(QLatin1String(name) + QStringLiteral("_label"));
        add_with_gaps(row, field_label, {3, 0, 1, 0});
        add_with_gaps(row, field, {0, 1, 0, 1});
    }

    _current_start_lbl = new QLabel(f);
    _current_start_lbl->setObjectName(QStringLiteral("current_start_label"));
    _current_start_lbl->setFont(ui_font(ROW_FONT));
    _current_start_lbl->setToolTip(QStringLiteral("↗ the mockup's first start time, with the start nudge"));
    set_foreground(_current_start_lbl, TEXT);
    add_with_gaps(row, _current_start_lbl, {6, 0, 0, 0});

    const std::tuple<QString, BoundText*, const char*, QString> nudges[] = {
        {QStringLiteral("⇔s"), &start_nudge_m, "start_nudge",
         QStringLiteral("start nudge: moves every start time of the mockup by whole minutes (< and >, or type)")},
        {QStringLiteral("⇔e"), &end_nudge_m, "end_nudge",
         QStringLiteral("end nudge: moves the mockup's end time, the time in its file name, by whole minutes")}};
    for (const auto& [label, variable, name, tip] : nudges) {
        row->addWidget(dot(f));
        QLabel* sign = small_label(f, label);
        sign->setToolTip(tip);
        add_with_gaps(row, sign, {0, 0, 2, 0});
        auto* nudge = new NudgeControl(f, *variable, BG);
        nudge->setObjectName(QLatin1String(name));
        nudge->setToolTip(tip);
        row->addWidget(nudge);
        QLabel* unit = small_label(f, QStringLiteral("m"));
        unit->setToolTip(tip);
        add_with_gaps(row, unit, {1, 0, 0, 0});
    }
    row->addWidget(dot(f));

    _end_est_lbl = new QLabel(f);
    _end_est_lbl->setObjectName(QStringLiteral("end_estimate_label"));
    _end_est_lbl->setFont(ui_font(ROW_FONT));
    _end_est_lbl->setToolTip(QStringLiteral("↘ the mockup's estimated end time, and how long it plays"));
    set_foreground(_end_est_lbl, TEXT);
    add_with_gaps(row, _end_est_lbl, {0, 0, 2, 0});
    row->addStretch(1);

    _track_count_ctrl = new TrackCountControl(f, track_count, BG);
    _track_count_ctrl->setObjectName(QStringLiteral("track_count"));
    _track_count_ctrl->setToolTip(QStringLiteral("tracks the mockup will hold (the history's tracks repeat to fill it); "
                                                 "now: the tracks of the loaded history"));
    add_with_gaps(row, _track_count_ctrl, {0, 0, 4, 0});

    for (BoundText* nudge : {&start_nudge_m, &end_nudge_m}) nudge->observe(this, [this] { _update_end_estimate(); });
    track_count.observe(this, [this] { _update_end_estimate(); });
    add_region(column, f, 12, 0, 0);
}

int HistoryPanel::requested_tracks() { return _track_count_ctrl->get(); }

Result<MockupOptions> HistoryPanel::mockup_options() {
    const Result<std::optional<MockupDate>> date = read_date(fake_year.get(), fake_month.get(), fake_day.get());
    if (!date) return Reason{date.reason()};
    MockupOptions options;
    options.tracks = requested_tracks();
    options.date = *date;
    options.start_nudge_secs = read_nudge({}, start_nudge_m.get()).value_or(0);
    options.end_nudge_secs = read_nudge({}, end_nudge_m.get()).value_or(0);
    return options;
}

bool HistoryPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == drop_label || watched == _drop_frame) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* e = static_cast<QDragMoveEvent*>(event);
            const QString path = dropped_path(*e->mimeData());
            const bool history = has_history_file_name(path);
            if (history) {
                e->acceptProposedAction();
            } else if (event->type() == QEvent::DragEnter) {
                // Taken in, so that the leave comes and the zone looks as before, but
                // without an action: the pointer shows that a drop would be refused.
                e->accept();
                e->setDropAction(Qt::IgnoreAction);
            } else {
                e->ignore();
            }
            _show_drag(path, history);
            return true;
        }
        if (event->type() == QEvent::DragLeave) {
            _show_drag(std::nullopt, false);
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(event);
            e->acceptProposedAction();
            _show_drag(std::nullopt, false);
            _on_drop(*e->mimeData());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// While a file is dragged over the zone: the accent for a history, the warning colour for
// anything else; after the drag, the loaded file's name again.
void HistoryPanel::_show_drag(const std::optional<QString>& path, bool history) {
    if (!path) {
        set_background(_drop_frame, BG2);
        _show_loaded_name();
        return;
    }
    const QString base = QFileInfo(*path).fileName();
    set_background(_drop_frame, BG3);
    drop_label->setText(history ? QStringLiteral("drop to load ") + base : base + QStringLiteral(": ") + NOT_A_HISTORY_FILE);
    set_foreground(drop_label, history ? ACCENT : WARN);
}

QString HistoryPanel::dropped_path(const QMimeData& dropped) {
    // Files arrive as addresses; the first local one is the dropped path.
    for (const QUrl& url : dropped.urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return dropped.hasText() ? dropped_text_path(dropped.text()) : QString();
}

void HistoryPanel::_on_drop(const QMimeData& dropped) {
    const QString path = dropped_path(dropped);
    if (path.isEmpty()) return;
    _set_nml(path);
    // One history at a time: the others dropped with it are named, not silently left.
    QStringList others;
    for (const QUrl& url : dropped.urls())
        if (url.isLocalFile() && url.toLocalFile() != path) others << QFileInfo(url.toLocalFile()).fileName();
    if (!others.isEmpty())
        emit log(QStringLiteral("only the first file is loaded: %1 left out.").arg(others.join(QStringLiteral(", "))),
                 LogTag::warn);
}

void HistoryPanel::_browse_nml(const QString& folder) {
    const QString path = dialog_seam().open_file(window(), QStringLiteral("Select NML history file"), folder,
                                                 QStringLiteral("NML files (*.nml);;All files (*)"));
    if (!path.isEmpty()) _set_nml(path);
}

void HistoryPanel::_set_nml(const QString& path) {
    const QString base = QFileInfo(path).fileName();
    if (!has_history_file_name(path)) {
        emit log(base + QStringLiteral(": ") + NOT_A_HISTORY_FILE, LogTag::warn);
        return;
    }
    // A file that cannot be read or holds no play history (a collection picked by mistake)
    // is refused: the loaded history, its values and the names made for it stay.
    QString text;
    try {
        text = read_history_file(path);
    } catch (const std::exception& e) {
        emit log(describe(e), LogTag::warn);  // names the file
        return;
    }
    if (const Result<void> history = check_play_history(path, text); !history) {
        emit log(history.reason(), LogTag::warn);
        return;
    }

    const QString previous = nml_path.get();
    nml_path.set(path);
    _show_loaded_name();
    emit log(QStringLiteral("loaded: ") + base, LogTag::ok);

    if (const std::optional<HistoryStamp> stamp = history_stamp(base)) {
        fake_year.set(stamp->year);
        fake_month.set(stamp->month);
        fake_day.set(stamp->day);
        start_nudge_m.set(QStringLiteral("0"));
        end_nudge_m.set(QStringLiteral("0"));
    }

    if (const std::optional<qint64> t = first_start_time(text)) {
        _current_start_lbl->setText(QStringLiteral("↗") + clock(*t));
        _loaded.start_secs = *t;
    } else {
        _current_start_lbl->clear();
        _loaded.start_secs = 0;
    }

    // A file without start times and durations to go by (empty, or a duration that is no
    // number) has no estimate: nothing of the previous file stays on show.
    std::optional<HistoryTiming> timing;
    try {
        timing = history_timing(text);
        // Durations too large for whole seconds fail the step like any other bad value.
        if (timing) whole_seconds(timing->last_duration);
    } catch (const std::exception&) {
        timing.reset();
    }
    _loaded.timing = timing.value_or(HistoryTiming{});
    if (!timing) _end_est_lbl->clear();

    // The entry count comes before the estimate, which adds tracks beyond it.
    const qsizetype n = entry_count(text);
    _loaded.count = n;
    if (n != 0) _track_count_ctrl->set_current(n);
    else _track_count_ctrl->clear_current();

    _update_end_estimate();
    if (path != previous) emit history_changed(path);
}

void HistoryPanel::_show_loaded_name() {
    const QString path = nml_path.get();
    drop_label->setText(path.isEmpty() ? QStringLiteral("drop .nml file here")
                                       : QStringLiteral("📄  ") + QFileInfo(path).fileName());
    set_foreground(drop_label, path.isEmpty() ? DIM : TEXT);
}

void HistoryPanel::_update_end_estimate() {
    if (!_end_est_lbl || _loaded.timing.average == 0) return;
    // An empty field is no nudge; one that is no whole number shows no estimate.
    const auto nudge = [](const QString& minutes) { return read_nudge({}, minutes.isEmpty() ? QStringLiteral("0") : minutes); };
    const Result<qint64> start_secs = nudge(start_nudge_m.get()), end_secs = nudge(end_nudge_m.get());
    if (!start_secs || !end_secs) return;
    const qint64 s = wrap_day(*start_secs), e = wrap_day(*end_secs);

    const qint64 end = estimated_end(_loaded.timing, track_count.get(), _loaded.count, s + e);
    const qint64 start = shift_time(_loaded.start_secs, s);
    const qint64 total = wrap_day(end - start);

    _end_est_lbl->setText(QStringLiteral("↘%1  %2h%3m")
                              .arg(clock(end))
                              .arg(total / 3600)
                              .arg(total % 3600 / 60, 2, 10, QLatin1Char('0')));
    _current_start_lbl->setText(QStringLiteral("↗") + clock(start));
}

}  // namespace quillory::ui
