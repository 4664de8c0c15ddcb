#include "app/controls/nudge_control.h"

#include "core/choices/whole_number.h"
#include "app/desktop/fonts.h"
#include "app/widget_style.h"

#include <QFontMetrics>
#include <QHBoxLayout>

namespace quillory::ui {

NudgeControl::NudgeControl(QWidget* parent, BoundText& variable, const QString& bg)
    : ArrowControl(parent, bg), _var(variable) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    ArrowLabel* prev = _make_arrow(QStringLiteral("<"), [this] { step_by(-1); });
    _lbl = new QLabel(_var.get(), this);
    _lbl->setObjectName(QStringLiteral("nudge_value"));
    _lbl->setFont(mono_font(11));
    set_background(_lbl, bg);
    set_foreground(_lbl, ACCENT);
    _lbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // One character wide at least; a longer value widens the label rather than being cut.
    _lbl->setMinimumWidth(QFontMetrics(_lbl->font()).horizontalAdvance(QLatin1Char('0')));
    _var.observe(_lbl, [this] { _lbl->setText(_var.get()); });
    ArrowLabel* next = _make_arrow(QStringLiteral(">"), [this] { step_by(+1); });

    add_with_gaps(row, prev, {0, 0, 2, 0});
    row->addWidget(_lbl);
    add_with_gaps(row, next, {2, 0, 0, 0});
}

void NudgeControl::step_by(int delta) {
    const QString current = _var.get();
    // The empty text counts as 0; any other text that is no whole number stays as it is.
    const std::optional<qint64> value = current.isEmpty() ? 0 : whole_number(current);
    if (!value) return;
    _var.set(QString::number(*value + delta));
}

}  // namespace quillory::ui
