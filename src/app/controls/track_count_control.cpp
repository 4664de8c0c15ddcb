/*
 * Lets the user type or step a whole count kept in a shared value, and shows beside it how many
 * tracks are loaded. The arrows, Return, a lost focus and get() all end in store(), whose write
 * notifies the entry to show the value again. The entry's text is therefore only a draft until
 * _commit() reads it.
 */
#include "app/controls/track_count_control.h"

#include "core/choices/whole_number.h"
#include "app/desktop/fonts.h"
#include "app/widget_style.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <algorithm>
#include <limits>

namespace quillory::ui {

namespace {

QLabel* small_label(QWidget* parent, const QString& text, const QString& bg, const QString& fg) {
    auto* label = new QLabel(text, parent);
    label->setFont(ui_font(11));
    set_background(label, bg);
    set_foreground(label, fg);
    label->setContentsMargins(0, 0, 0, 0);
    return label;
}

}  // namespace

TrackCountControl::TrackCountControl(QWidget* parent, BoundInt& variable, const QString& bg)
    : ArrowControl(parent, bg), _var(variable) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // Arrow, entry and arrow are created in reading order, because Qt's Tab order follows
    // creation.
    ArrowLabel* prev = _make_arrow(QStringLiteral("<"), [this] { _tc_dec(); });

    _entry = new QLineEdit(QString::number(_var.get()), this);
    _entry->setFont(mono_font(11));
    set_background(_entry, BG);
    set_foreground(_entry, ACCENT);
    _entry->setFrame(false);
    _entry->setAttribute(Qt::WA_MacShowFocusRect, false);
    _entry->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _entry->setTextMargins(0, 0, 0, 0);
    // Four digits, so that a count of 1000 or more shows whole; + the entry's own side margins.
    _entry->setFixedWidth(QFontMetrics(_entry->font()).horizontalAdvance(QStringLiteral("0000")) + 4);
    connect(_entry, &QLineEdit::returnPressed, this, [this] { _commit(); });
    // The entry shows every write, also one made elsewhere, so that a later commit of its
    // text never takes the count back.
    _var.observe(_entry, [this] { _entry->setText(QString::number(_var.get())); });
    // Leaving the entry by Tab or a click elsewhere sends no returnPressed, so the filter watches
    // for the lost focus and commits then.
    _entry->installEventFilter(this);

    ArrowLabel* next = _make_arrow(QStringLiteral(">"), [this] { _tc_inc(); });
    _current_lbl = small_label(this, QString(), bg, TEXT);
    _current_lbl->setObjectName(QStringLiteral("count_now"));
    QLabel* now = small_label(this, QStringLiteral("now"), bg, DIM);
    for (QLabel* label : {now, _current_lbl}) label->setToolTip(QStringLiteral("the tracks the loaded history holds"));

    add_with_gaps(row, prev, {0, 0, 1, 0});
    add_with_gaps(row, _entry, {0, 2, 0, 0});
    add_with_gaps(row, next, {1, 0, 0, 0});
    add_with_gaps(row, small_label(this, QStringLiteral("tracks"), bg, DIM), {2, 0, 0, 0});
    add_with_gaps(row, now, {4, 0, 2, 0});
    row->addWidget(_current_lbl);
}

bool TrackCountControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _entry && event->type() == QEvent::FocusOut) _commit();
    return ArrowControl::eventFilter(watched, event);
}

void TrackCountControl::set_current(qint64 n) { _current_lbl->setText(QString::number(n)); }

void TrackCountControl::clear_current() { _current_lbl->clear(); }

// Writes even when nothing was typed, so this read notifies the observers of the shared value;
// calling it from one of them would recurse without end.
int TrackCountControl::get() {
    _commit();
    return _var.get();
}

void TrackCountControl::store(int v) { _var.set(v); }

void TrackCountControl::_commit() {
    const std::optional<qint64> typed = whole_number(_entry->text());
    // A count too large for the control is treated like any other text that is no count.
    const bool usable = typed && *typed <= std::numeric_limits<int>::max();
    // Zero and below become 1. Unusable text, such as 3000000000, writes the stored value back:
    // with 12 stored, that write notifies the entry, which shows 12 again.
    store(usable ? int(std::max<qint64>(1, *typed)) : _var.get());
}

// At 1 the count stays 1 but is still written, which also resets the entry's text.
void TrackCountControl::_tc_dec() { store(std::max(1, _var.get() - 1)); }

void TrackCountControl::_tc_inc() {
    // The limit is tested before adding, since signed overflow is undefined.
    store(_var.get() < std::numeric_limits<int>::max() ? _var.get() + 1 : _var.get());
}

}  // namespace quillory::ui
