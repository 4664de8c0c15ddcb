#pragma once
// "<" number ">": a nudge in whole minutes, possibly negative, without bounds.

#include "app/controls/arrow_control.h"
#include "app/controls/bound_value.h"
#include "app/palette.h"

namespace quillory::ui {

class NudgeControl : public ArrowControl {
    Q_OBJECT
public:
    // The value shows in the label "nudge_value" between the arrows.
    NudgeControl(QWidget* parent, BoundText& variable, const QString& bg = BG);

private:
    void step_by(int delta);

    BoundText& _var;
    QLabel* _lbl;
};

}  // namespace quillory::ui
