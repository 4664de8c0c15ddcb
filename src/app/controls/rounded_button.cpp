#include "app/controls/rounded_button.h"

#include "app/fonts.h"
#include "core/text/text.h"

#include <QColor>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace quillory::ui {

RoundedButton::RoundedButton(QWidget* parent, const QString& text, std::function<void()> command,
                             const RoundedButtonStyle& style)
    : QWidget(parent),
      _bg(style.bg),
      _fg(style.fg),
      _hov_bg(style.hover_bg),
      _text(text),
      _cmd(std::move(command)),
      _font(style.font.value_or(ui_font(12))),
      _radius(style.radius),
      _enabled(style.state == QLatin1String("normal")) {
    const qsizetype chars = style.char_width ? *style.char_width : text::length(text);
    _bw = int(chars * CHAR_W + 2 * style.padx);
    _bh = LINE_H + 2 * style.pady;
    setFixedSize(_bw, _bh);
    setFocusPolicy(Qt::NoFocus);
    // The corners outside the rounded shape take the parent's colour.
    _canvas_bg = parent ? parent->palette().color(parent->backgroundRole()) : QColor(BG);
    _draw();
}

void RoundedButton::config(const QString& state) {
    if (state == QLatin1String("disabled")) {
        _enabled = false;
        _draw();
    } else if (state == QLatin1String("normal")) {
        _enabled = true;
        _draw();
    }
}

QString RoundedButton::_mix(const QString& c1, const QString& c2, double t) {
    QString out = QStringLiteral("#");
    for (int i = 1; i < 7; i += 2) {
        const int a = c1.mid(i, 2).toInt(nullptr, 16);
        const int b = c2.mid(i, 2).toInt(nullptr, 16);
        const int v = int(std::trunc(a + (b - a) * t));
        out += QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0'));
    }
    return out;
}

QString RoundedButton::state_fill() const {
    return _enabled ? _bg : _mix(_bg, QStringLiteral("#888888"), 0.35);
}

void RoundedButton::_draw(const std::optional<QString>& fill) {
    _fill_now = fill.value_or(state_fill());
    _text_now = _enabled ? _fg : _mix(_fg, QStringLiteral("#888888"), 0.5);
    update();
}

void RoundedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), _canvas_bg);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill(_fill_now);
    p.setPen(QPen(fill, 1));
    p.setBrush(fill);
    const qreal w = _bw, h = _bh, r = _radius, d = 2 * r;
    // Angles in 1/16 degree, counter-clockwise from 3 o'clock.
    p.drawPie(QRectF(0, 0, d, d), 90 * 16, 90 * 16);
    p.drawPie(QRectF(w - d, 0, d, d), 0, 90 * 16);
    p.drawPie(QRectF(0, h - d, d, d), 180 * 16, 90 * 16);
    p.drawPie(QRectF(w - d, h - d, d, d), 270 * 16, 90 * 16);
    p.drawRect(QRectF(r, 0, w - d, h));
    p.drawRect(QRectF(0, r, w, h - d));

    p.setPen(QColor(_text_now));
    p.setFont(_font);
    const qreal cx = _bw / 2, cy = _bh / 2;
    p.drawText(QRectF(cx - w, cy - h, 2 * w, 2 * h), Qt::AlignCenter, _text);
}

void RoundedButton::_on_press() {
    if (!_enabled) return;
    _pressed = true;
    _draw(_mix(_bg, QStringLiteral("#000000"), 0.25));
}

void RoundedButton::_on_release() {
    if (!_enabled || !_pressed) return;
    _pressed = false;
    _draw();
    if (_cmd) _cmd();
}

void RoundedButton::_on_enter() {
    if (_enabled) _draw(_hov_bg);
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

void RoundedButton::enterEvent(QEnterEvent*) { _on_enter(); }

void RoundedButton::leaveEvent(QEvent*) { _on_leave(); }

}  // namespace quillory::ui
