/*
 * Colours widgets through their palettes and builds columns of regions with gaps around them. A
 * column starts without margins or spacing, so the space in it comes from what callers pass in. A
 * separator is added as a region, and a region is wrapped in a margin-carrying box before it joins
 * the column.
 */
#include "app/widget_style.h"

#include "app/palette.h"

#include <QColor>
#include <QFrame>
#include <QPalette>
#include <cmath>

namespace quillory::ui {

void set_background(QWidget* widget, const QString& colour) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, QColor(colour));
    pal.setColor(QPalette::Base, QColor(colour));
    widget->setPalette(pal);
    // Without this a plain child widget would not paint its Window colour.
    widget->setAutoFillBackground(true);
}

void set_foreground(QWidget* widget, const QString& colour) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, QColor(colour));
    pal.setColor(QPalette::Text, QColor(colour));
    widget->setPalette(pal);
}

QString mix_colours(const QString& c1, const QString& c2, double t) {
    const QColor a(c1), b(c2);
    // Truncation goes toward zero: 0 to 255 and 255 to 0 both give 127 at t = 0.5.
    const auto channel = [t](int from, int to) { return int(std::trunc(from + (to - from) * t)); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue())).name();
}

void add_with_gaps(QBoxLayout* layout, QWidget* widget, const QMargins& gaps, int stretch) {
    auto* box = new QHBoxLayout;
    box->setContentsMargins(gaps);
    box->setSpacing(0);
    box->addWidget(widget);
    layout->addLayout(box, stretch);
}

void add_region(QBoxLayout* column, QWidget* region, int side, int above, int below, int stretch) {
    // Fixed ties the height to the size hint, so spare height goes to regions that stretch.
    if (stretch == 0) {
        QSizePolicy policy = region->sizePolicy();
        policy.setVerticalPolicy(QSizePolicy::Fixed);
        region->setSizePolicy(policy);
    }
    add_with_gaps(column, region, {side, above, side, below}, stretch);
}

void add_separator(QBoxLayout* column, QWidget* parent, int side, int above, int below) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    set_background(line, BG3);
    add_region(column, line, side, above, below);
}

QVBoxLayout* region_column(QWidget* owner) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

}  // namespace quillory::ui
