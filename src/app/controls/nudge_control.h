#pragma once
// "<" number ">": a nudge in whole minutes, possibly negative, without bounds.

#include "app/controls/arrow_control.h"
#include "app/controls/bound_value.h"
#include "app/palette.h"

namespace quillory::ui {

class NudgeControl : public ArrowControl {
    Q_OBJECT
public:
    NudgeControl(QWidget* parent, BoundText& variable, const QString& bg = BG);

    void _dec();
    void _inc();

    BoundText& _var;
    ArrowLabel* _prev;
    QLabel* _lbl;
    ArrowLabel* _next;

private:
    void step_by(int delta);
};

}  // namespace quillory::ui
