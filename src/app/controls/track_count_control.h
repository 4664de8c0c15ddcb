#pragma once
// "<" count ">" tracks  now N: the number of tracks the mockup will hold (at least 1),
// typed or stepped, beside the number of entries of the loaded history.

#include "app/controls/arrow_control.h"
#include "app/controls/bound_value.h"
#include "app/palette.h"

#include <QLineEdit>

namespace quillory::ui {

class TrackCountControl : public ArrowControl {
    Q_OBJECT
public:
    TrackCountControl(QWidget* parent, BoundInt& variable, const QString& bg = BG);

    void set_current(qint64 n);
    // Empties the current count: the loaded history has no entries to show.
    void clear_current();
    // Commits what is typed first, so that a count not yet confirmed still counts.
    int get();
    void _commit();

    void _tc_dec();
    void _tc_inc();

    BoundInt& _var;
    QLineEdit* _entry;
    ArrowLabel* _prev_btn;
    ArrowLabel* _next_btn;
    QLabel* _current_lbl;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void store(int v);
};

}  // namespace quillory::ui
