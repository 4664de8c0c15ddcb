// The paned window at the bottom with the output pane, and the log lines written into it.
#include "app/app.h"

#include "app/edge_scroll_bar.h"
#include "app/fonts.h"
#include "app/palette.h"
#include "app/widget_style.h"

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

void App::_build_paned_window() {
    _pane = new QSplitter(Qt::Vertical, root);
    set_background(_pane, BG3);
    _pane->setHandleWidth(6);
    _pane->setFrameShape(QFrame::NoFrame);
    _pane->setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; margin: 1px; }").arg(BG3));

    _log_frame = new QFrame(_pane);
    set_background(_log_frame, BG2);
    auto* column = new QVBoxLayout(_log_frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* heading = new QLabel(QStringLiteral("output"), _log_frame);
    heading->setFont(ui_font(10));
    set_foreground(heading, DIM);
    add_with_gaps(column, heading, {8, 4, 8, 0});

    log_text = new QPlainTextEdit(_log_frame);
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

    // The name editor pane goes in above this one.
    _pane->addWidget(_log_frame);
    _pane->setStretchFactor(_pane->indexOf(_log_frame), 1);
    _add_region(_pane, 12, 0, 12, 1);
}

void App::_log(const QString& message, LogTag tag) {
    QTextCursor end(log_text->document());
    end.movePosition(QTextCursor::End);
    end.insertText(message + QLatin1Char('\n'), tag_format(tag));
    log_text->verticalScrollBar()->setValue(log_text->verticalScrollBar()->maximum());
}

void App::_clear_log() { log_text->clear(); }

}  // namespace quillory::ui
