#pragma once
// What the two arrow controls share: "<" and ">" labels that step a value once on
// press and then again and again, faster and faster, while held.

#include <QFrame>
#include <QLabel>
#include <QString>
#include <QTimer>
#include <functional>

namespace quillory::ui {

// Delay before the next step, after hold_count repeated steps since the press:
// 400 ms after the press itself, then 200 ms, 100 ms past 5 and 50 ms past 15 repeats.
int repeat_delay_ms(int hold_count);

// An arrow label: DIM, ACCENT while the pointer is over it or it has the focus (then with
// an accent ring), pointing-hand cursor. Tab reaches it; Space and Return step once.
class ArrowLabel : public QLabel {
    Q_OBJECT
public:
    ArrowLabel(const QString& text, const QString& bg, QWidget* parent,
               std::function<void()> on_press, std::function<void()> on_release);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> on_press_, on_release_;
};

class ArrowControl : public QFrame {
    Q_OBJECT
protected:
    using Step = std::function<void()>;

    ArrowControl(QWidget* parent, const QString& bg);

    // Builds an arrow that runs step under hold-to-repeat.
    ArrowLabel* _make_arrow(const QString& text, Step step);

private:
    void _press(Step step);
    void _repeat(Step step);
    void _release();

    // The pending repeat ("repeat_timer", inactive when none is pending) and the repeats
    // since the press.
    QTimer _after;
    int _hold_n = 0;
    QString bg_;
    Step step_;
};

}  // namespace quillory::ui
