#pragma once
// Small helpers for the window's flat look: colours through the palette (so that a
// child can read its parent's background) and outer gaps around a widget.

#include <QBoxLayout>
#include <QMargins>
#include <QString>
#include <QWidget>

namespace quillory::ui {

// Fills the widget with the colour.
void set_background(QWidget* widget, const QString& colour);
// Text colour of labels and entries.
void set_foreground(QWidget* widget, const QString& colour);

// Adds widget to layout with outer gaps (left, above, right, below).
void add_with_gaps(QBoxLayout* layout, QWidget* widget, const QMargins& gaps, int stretch = 0);

}  // namespace quillory::ui
