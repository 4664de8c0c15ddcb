/*
 * Gives a scrolled view a second vertical bar at the pane's edge and hides its own, which still
 * holds the real range and position. Signals in both directions keep the two in step. The text
 * variant only turns a number of lines into a minimum height.
 */
#include "app/panels/edge_scroll_bar.h"

#include "app/palette.h"
#include "app/widget_style.h"

#include <QHBoxLayout>

namespace quillory::ui {

QScrollBar* add_text_with_edge_bar(QBoxLayout* pane_column, QPlainTextEdit* text, const QMargins& gaps, int min_lines) {
    // When the window is short, the pane gives way down to min_lines lines of text.
    text->ensurePolished();  // a frame from a style sheet counts
    // Three lines of 15 pixels with a margin of 4 and a frame of 1 need 45 + 8 + 2 = 55.
    return add_view_with_edge_bar(pane_column, text, gaps,
                                  min_lines * text->fontMetrics().lineSpacing() +
                                      2 * int(text->document()->documentMargin()) + 2 * text->frameWidth());
}

QScrollBar* add_view_with_edge_bar(QBoxLayout* pane_column, QAbstractScrollArea* text, const QMargins& gaps, int min_height) {
    auto* bar = new QScrollBar(Qt::Vertical, text->parentWidget());
    bar->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: %1; border: none; width: 12px; }"
                       "QScrollBar::handle:vertical { background: %2; min-height: 24px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(BG2, BG3));
    // The text keeps scrolling itself (keys, wheel, new lines); the bar follows and leads.
    QScrollBar* inner = text->verticalScrollBar();
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The signals report later changes only, so the present range and page step are copied first.
    bar->setRange(inner->minimum(), inner->maximum());
    bar->setPageStep(inner->pageStep());
    QObject::connect(inner, &QScrollBar::rangeChanged, bar, [bar, inner](int min, int max) {
        bar->setRange(min, max);
        // The page step has no change signal, so it is read again whenever the range changes.
        bar->setPageStep(inner->pageStep());
    });
    QObject::connect(inner, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
    // The two connections cannot loop: setValue emits nothing when the value stays the same.
    QObject::connect(bar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    text->setMinimumHeight(min_height);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    add_with_gaps(body, text, gaps, 1);
    // The same gaps above and below keep the bar level with the text.
    add_with_gaps(body, bar, {0, gaps.top(), 0, gaps.bottom()});
    pane_column->addLayout(body, 1);
    return bar;
}

}  // namespace quillory::ui
