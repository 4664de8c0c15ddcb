#pragma once
// A push button painted by hand: rounded corners, its own fill, text and hover
// colours, a darker pressed look, a dimmed look while disabled (QWidget::setEnabled) and a
// focus ring (accent, or light around an accent button). Tab reaches it while enabled;
// Space and Return press it.

#include "app/palette.h"

#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace quillory::ui {

struct RoundedButtonStyle {
    QString bg = BG3;
    QString fg = TEXT;
    QString hover_bg = HOVER_PLAIN;
    QString focus = ACCENT;             // the focus ring; never the fill's own colour
    std::optional<QFont> font;          // FONT_UI at size 12 when absent
    int padx = 18;
    int pady = 9;
    int radius = 8;
    std::optional<int> char_width;      // label length in code points when absent
};

class RoundedButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int CHAR_W = 8;
    static constexpr int LINE_H = 16;
    static constexpr int FOCUS_RING = 2;

    RoundedButton(QWidget* parent, const QString& text, std::function<void()> command,
                  const RoundedButtonStyle& style = {});

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString state_fill() const;
    void _draw(const std::optional<QString>& fill = std::nullopt);
    void _on_press();
    void _on_release();
    void _on_enter();
    void _on_leave();

    QString _bg, _fg, _hov_bg, _focus;
    QString _text;
    std::function<void()> _cmd;
    QFont _font;
    int _radius;
    bool _pressed = false;
    int _bw, _bh;
    QString _fill_now, _text_now;
    // Qt delivers enter and leave only after the button is let go; while it is held
    // the pointer's moves tell when it leaves and comes back.
    bool _held_inside = false;
};

// The keys that press a focused button or arrow: Space, Return and Enter.
bool is_press_key(int key);

// The window's buttons: the plain palette (fill BG3, text TEXT, hover HOVER_PLAIN, focus
// ring ACCENT) or, with accent, the accent palette (fill ACCENT, text BG, hover ORANGE, focus
// ring TEXT); width is the character width. Returned unplaced.
RoundedButton* make_button(QWidget* parent, const QString& text, std::function<void()> command, bool accent = false,
                           std::optional<int> width = std::nullopt, int padx = 18);

}  // namespace quillory::ui
