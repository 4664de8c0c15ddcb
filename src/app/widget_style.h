#pragma once
// Small helpers for the window's flat look: colours through the palette (so that a
// child can read its parent's background) and outer gaps around a widget.

#include <QBoxLayout>
#include <QVBoxLayout>
#include <QMargins>
#include <QString>
#include <QWidget>

namespace quillory::ui {

// Fills the widget with the colour.
void set_background(QWidget* widget, const QString& colour);
// Text colour of labels and entries.
void set_foreground(QWidget* widget, const QString& colour);
// Blends two "#rrggbb" colours: each channel a + (b - a) * t, truncated.
QString mix_colours(const QString& c1, const QString& c2, double t);

// Adds widget to layout with outer gaps (left, above, right, below).
void add_with_gaps(QBoxLayout* layout, QWidget* widget, const QMargins& gaps, int stretch = 0);

// A region of a column spanning its width, with gaps at the sides and above and below. A
// region keeps its natural height unless it stretches (only the paned window gives way).
void add_region(QBoxLayout* column, QWidget* region, int side, int above, int below, int stretch = 0);
// A line of one pixel between regions.
void add_separator(QBoxLayout* column, QWidget* parent, int side, int above, int below);
// A column of regions without gaps of its own.
QVBoxLayout* region_column(QWidget* owner);

}  // namespace quillory::ui
