#include "app/output_pane.h"

#include "app/edge_scroll_bar.h"
#include "app/fonts.h"
#include "app/palette.h"
#include "app/widget_style.h"

#include <QLabel>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextCursor>

namespace quillory::ui {

namespace {

QTextCharFormat tag_format(LogTag tag) {
    QTextCharFormat f;
    switch (tag) {
        case LogTag::ok: f.setForeground(QColor(GREEN)); break;
        case LogTag::warn: f.setForeground(QColor(WARN)); break;
        case LogTag::path: f.setForeground(QColor(ACCENT)); break;
        case LogTag::section:
            f.setForeground(QColor(TEXT));
            f.setFont(mono_font(11, true));
            break;
        case LogTag::normal: f.setForeground(QColor(TEXT)); break;
    }
    return f;
}

}  // namespace

OutputPane::OutputPane(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("output_pane"));
    set_background(this, BG2);
    QVBoxLayout* column = region_column(this);

    auto* heading = new QLabel(QStringLiteral("output"), this);
    heading->setFont(ui_font(10));
    set_foreground(heading, DIM);
    add_with_gaps(column, heading, {8, 4, 8, 0});

    log_text = new QPlainTextEdit(this);
    log_text->setObjectName(QStringLiteral("log_text"));
    log_text->setFont(mono_font(11));
    log_text->setFrameShape(QFrame::NoFrame);
    log_text->setReadOnly(true);
    log_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Lines break at word boundaries; a word longer than a line breaks where it must, so
    // that every character stays in view and no sideways bar is needed.
    log_text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    log_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette pal = log_text->palette();
    pal.setColor(QPalette::Base, QColor(BG2));
    pal.setColor(QPalette::Text, QColor(TEXT));
    pal.setColor(QPalette::Highlight, QColor(BG3));
    pal.setColor(QPalette::HighlightedText, QColor(TEXT));
    log_text->setPalette(pal);
    // The bar stands at the pane's right edge, in line with the name editor's.
    add_text_with_edge_bar(column, log_text, {8, 2, 8, 8});
}

void OutputPane::_log(const QString& message, LogTag tag) {
    QTextCursor end(log_text->document());
    end.movePosition(QTextCursor::End);
    end.insertText(message + QLatin1Char('\n'), tag_format(tag));
    log_text->verticalScrollBar()->setValue(log_text->verticalScrollBar()->maximum());
}

void OutputPane::_clear_log() { log_text->clear(); }

}  // namespace quillory::ui
