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

    // The entries of the loaded history, shown after "now" (the label "count_now").
    void set_current(qint64 n);
    // Empties the current count: the loaded history has no entries to show.
    void clear_current();
    // Commits what is typed first, so that a count not yet confirmed still counts.
    int get();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _commit();
    void _tc_dec();
    void _tc_inc();
    void store(int v);

    BoundInt& _var;
    QLineEdit* _entry;
    QLabel* _current_lbl;
};

}  // namespace quillory::ui
