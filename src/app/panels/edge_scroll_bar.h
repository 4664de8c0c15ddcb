#pragma once
// A text pane's vertical scroll bar standing at the pane's right edge, outside the gaps
// around the text, so that the bars of the output pane and the name editor line up.

#include <QBoxLayout>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace quillory::ui {

// Puts text into pane_column with gaps (left, above, right, below) and a flat scroll bar
// (bar BG3, trough BG2) at the right edge that mirrors the text's own, hidden, one.
// The text takes all free height of the column and needs no more than min_lines lines of it.
// Returns the bar.
QScrollBar* add_text_with_edge_bar(QBoxLayout* pane_column, QPlainTextEdit* text, const QMargins& gaps, int min_lines);
// The same for any scrolled view, which gives way down to min_height.
QScrollBar* add_view_with_edge_bar(QBoxLayout* pane_column, QAbstractScrollArea* view, const QMargins& gaps, int min_height);

}  // namespace quillory::ui
