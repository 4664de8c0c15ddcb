#include "app/controls/rounded_button.h"

#include "app/desktop/fonts.h"
#include "app/widget_style.h"
#include "core/text/text.h"

#include <QColor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quillory::ui {

namespace {

// What shows behind the widget: the nearest holder that paints its own background (a holder
// that does not shows the one behind it), else the window's.
QColor ground_colour(const QWidget* w) {
    for (const QWidget* holder = w->parentWidget(); holder; holder = holder->parentWidget())
        if (holder->autoFillBackground() || holder->isWindow()) return holder->palette().color(holder->backgroundRole());
    return QColor(BG);
}

}  // namespace

bool is_press_key(int key) { return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter; }

RoundedButton::RoundedButton(QWidget* parent, const QString& text, std::function<void()> command,
                             const RoundedButtonStyle& style)
    : QWidget(parent),
      _bg(style.bg),
      _fg(style.fg),
      _hov_bg(style.hover_bg),
      _focus(style.focus),
      _text(text),
      _cmd(std::move(command)),
      _font(style.font.value_or(ui_font(12))),
      _radius(style.radius) {
    setAccessibleName(text);  // painted by hand: screen readers learn the text here
    const qsizetype chars = style.char_width ? *style.char_width : text::length(text);
    _bw = int(chars * CHAR_W + 2 * style.padx);
    _bh = LINE_H + 2 * style.pady;
    setFixedSize(_bw, _bh);
    // Tab reaches every enabled button; a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    _draw();
}

// Qt keeps the pointer and the keys from a disabled widget; the look follows here.
void RoundedButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        _pressed = false;
        _held_inside = false;
        _draw();
    }
    QWidget::changeEvent(event);
}

// Disabled, fill and text sink toward the window's background, so that a button that
// cannot be pressed never looks like one that can.
QString RoundedButton::state_fill() const { return isEnabled() ? _bg : mix_colours(_bg, BG, 0.55); }

void RoundedButton::_draw(const std::optional<QString>& fill) {
    _fill_now = fill.value_or(state_fill());
    _text_now = isEnabled() ? _fg : mix_colours(_fg, state_fill(), 0.55);
    update();
}

void RoundedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The corners outside the rounded shape take the parent's colour as it is now: a ground
    // that changes (the drop zone while a file is dragged over it) keeps the shape whole.
    const QColor ground = ground_colour(this);
    p.fillRect(rect(), ground);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill(_fill_now);
    const qreal w = _bw, h = _bh;
    QRectF body(0, 0, w, h);
    if (hasFocus()) {
        // The ring, with a gap of the background inside it; in a colour apart from the fill,
        // so that it never reads as the button's own edge.
        p.setPen(QPen(QColor(_focus), FOCUS_RING));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(body.adjusted(1, 1, -1, -1), _radius, _radius);
        body.adjust(FOCUS_RING + 2, FOCUS_RING + 2, -FOCUS_RING - 2, -FOCUS_RING - 2);
    }
    // On a ground of its own fill the body keeps an edge toward the text's colour.
    p.setPen(QPen(fill == ground ? QColor(mix_colours(_fill_now, _text_now, 0.35)) : fill, 1));
    p.setBrush(fill);
    p.drawRoundedRect(body, _radius, _radius);

    p.setPen(QColor(_text_now));
    p.setFont(_font);
    const qreal cx = _bw / 2, cy = _bh / 2;
    p.drawText(QRectF(cx - w, cy - h, 2 * w, 2 * h), Qt::AlignCenter, _text);
}

void RoundedButton::_on_press() {
    if (!isEnabled()) return;
    _pressed = true;
    _draw(mix_colours(_bg, PRESS_SHADE, 0.25));
}

void RoundedButton::_on_release() {
    if (!isEnabled() || !_pressed) return;
    _pressed = false;
    _draw();
    if (_cmd) _cmd();
}

void RoundedButton::_on_enter() {
    if (isEnabled()) _draw(_hov_bg);
}

void RoundedButton::_on_leave() {
    _pressed = false;
    _draw();
}

void RoundedButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    _held_inside = true;
    _on_press();
}

void RoundedButton::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const bool inside = rect().contains(event->position().toPoint());
    if (_held_inside && !inside) {
        _held_inside = false;
        _on_leave();
    } else if (!_held_inside && inside) {
        _held_inside = true;
        _on_enter();
    }
}

void RoundedButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (_held_inside && !rect().contains(event->position().toPoint())) _on_leave();
    _held_inside = false;
    _on_release();
}

// Space and Return press the focused button as a click does: down on the key, the
// command when it is let go.
void RoundedButton::keyPressEvent(QKeyEvent* event) {
    if (!is_press_key(event->key())) return QWidget::keyPressEvent(event);
    if (!event->isAutoRepeat()) _on_press();
}

void RoundedButton::keyReleaseEvent(QKeyEvent* event) {
    if (!is_press_key(event->key())) return QWidget::keyReleaseEvent(event);
    if (!event->isAutoRepeat()) _on_release();
}

void RoundedButton::focusInEvent(QFocusEvent*) { update(); }

void RoundedButton::focusOutEvent(QFocusEvent*) {
    _pressed = false;  // a key held while the focus leaves runs nothing
    _draw();
}

void RoundedButton::enterEvent(QEnterEvent*) { _on_enter(); }

void RoundedButton::leaveEvent(QEvent*) { _on_leave(); }

RoundedButton* make_button(QWidget* parent, const QString& text, std::function<void()> command, bool accent,
                           std::optional<int> width, int padx) {
    RoundedButtonStyle style;
    if (accent) {
        style.bg = ACCENT;
        style.fg = BG;
        style.hover_bg = ORANGE;
        style.focus = TEXT;
    }
    style.char_width = width;
    style.padx = padx;
    return new RoundedButton(parent, text, std::move(command), style);
}

}  // namespace quillory::ui
