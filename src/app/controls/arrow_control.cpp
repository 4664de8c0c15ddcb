#include "app/controls/arrow_control.h"

#include "app/controls/rounded_button.h"
#include "app/desktop/fonts.h"
#include "app/palette.h"
#include "app/widget_style.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quillory::ui {

int repeat_delay_ms(int hold_count) {
    if (hold_count == 0) return 400;
    // The higher threshold is tested first: 16 repeats also exceed 5 and would otherwise stay at
    // 100 ms.
    if (hold_count > 15) return 50;
    if (hold_count > 5) return 100;
    return 200;
}

ArrowLabel::ArrowLabel(const QString& text, const QString& bg, QWidget* parent,
                       std::function<void()> on_press, std::function<void()> on_release)
    : QLabel(text, parent), on_press_(std::move(on_press)), on_release_(std::move(on_release)) {
    setFont(ui_font(10));
    set_background(this, bg);
    set_foreground(this, DIM);
    setContentsMargins(0, 0, 0, 0);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

// Each press of Space or Return, repeats of a held key included, is one step.
void ArrowLabel::keyPressEvent(QKeyEvent* event) {
    if (!is_press_key(event->key())) return QLabel::keyPressEvent(event);
    // The release follows at once and stops the timer the press has just started, so a held key
    // steps at the keyboard's own repeat rate.
    on_press_();
    on_release_();
}

void ArrowLabel::focusInEvent(QFocusEvent*) {
    set_foreground(this, ACCENT);
    update();
}

void ArrowLabel::focusOutEvent(QFocusEvent*) {
    set_foreground(this, DIM);
    update();
}

void ArrowLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QPainter p(this);
    // One pixel wide inside the edge at every pixel ratio: a pen centred on the edge would
    // lose half of it to the clip on a 2x screen.
    p.setPen(QPen(QColor(ACCENT), 1));
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void ArrowLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) on_press_();
}

// The release comes here even when the pointer has left the arrow meanwhile.
void ArrowLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) on_release_();
}

// Qt holds enter and leave back while the arrow is held; the pointer's moves tell when
// it leaves and comes back.
void ArrowLabel::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        set_foreground(this, rect().contains(event->position().toPoint()) ? ACCENT : DIM);
}

void ArrowLabel::enterEvent(QEnterEvent*) { set_foreground(this, ACCENT); }

void ArrowLabel::leaveEvent(QEvent*) {
    if (!hasFocus()) set_foreground(this, DIM);
}

ArrowControl::ArrowControl(QWidget* parent, const QString& bg) : QFrame(parent), bg_(bg) {
    set_background(this, bg);
    _after.setParent(this);
    _after.setObjectName(QStringLiteral("repeat_timer"));
    _after.setSingleShot(true);
    connect(&_after, &QTimer::timeout, this, [this] { _repeat(step_); });
}

ArrowLabel* ArrowControl::_make_arrow(const QString& text, Step step) {
    return new ArrowLabel(text, bg_, this, [this, step] { _press(step); }, [this] { _release(); });
}

void ArrowControl::_press(Step step) {
    _hold_n = 0;
    step_ = std::move(step);
    step_();
    _after.start(repeat_delay_ms(_hold_n));
}

void ArrowControl::_repeat(Step step) {
    // Counted before the delay is chosen: after the first repeat the wait is 200 ms, after the
    // sixth 100 ms.
    _hold_n += 1;
    step();
    _after.start(repeat_delay_ms(_hold_n));
}

void ArrowControl::_release() {
    _after.stop();
}

}  // namespace quillory::ui
