#include "app/panels/output_pane.h"

#include "app/desktop/fonts.h"
#include "app/palette.h"
#include "app/panels/edge_scroll_bar.h"
#include "app/widget_style.h"

#include "app/controls/rounded_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextBlock>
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

    auto* heading_row = new QHBoxLayout;
    heading_row->setContentsMargins(8, 4, 8, 0);
    heading_row->setSpacing(0);
    auto* heading = new QLabel(QStringLiteral("output"), this);
    heading->setFont(ui_font(10));
    set_foreground(heading, DIM);
    heading_row->addWidget(heading);
    heading_row->addStretch(1);
    // As low as the heading, so that the pane does not move when it shows.
    RoundedButtonStyle small;
    small.font = ui_font(10);
    small.padx = 8;
    small.pady = 0;
    small.radius = 4;
    _cancel_btn = new RoundedButton(this, QStringLiteral("cancel"), [this] {
        _cancel_btn->setEnabled(false);  // once is enough
        emit cancel_clicked();
    }, small);
    _cancel_btn->setObjectName(QStringLiteral("cancel_btn"));
    _cancel_btn->hide();
    heading_row->addWidget(_cancel_btn);
    column->addLayout(heading_row);
    connect(&_tick, &QTimer::timeout, this, &OutputPane::_show_waited);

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
    // Tab stops here (the keys scroll the output): a frame says so, drawn inside the text's
    // place either way, so that nothing moves when the focus comes.
    log_text->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; }"
                                           "QPlainTextEdit:focus { border: 1px solid %2; }")
                                .arg(BG2, ACCENT));
    // The bar stands at the pane's right edge, in line with the name editor's.
    add_text_with_edge_bar(column, log_text, {8, 2, 8, 8}, 8);
}

void OutputPane::_log(const QString& message, LogTag tag) {
    _end_wait();
    QTextCursor end(log_text->document());
    end.movePosition(QTextCursor::End);
    end.insertText(message + QLatin1Char('\n'), tag_format(tag));
    log_text->verticalScrollBar()->setValue(log_text->verticalScrollBar()->maximum());
}

void OutputPane::_wait_on_service(std::chrono::steady_clock::time_point since, bool cancellable) {
    _wait_on_last_line(
        [since] {
            const auto waited = std::chrono::steady_clock::now() - since;
            return QStringLiteral("  %1 s").arg(std::chrono::duration_cast<std::chrono::seconds>(waited).count());
        },
        1000, cancellable);
    _show_waited();
}

void OutputPane::_show_progress(const Progress& progress) {
    // A count whose total is not known yet leaves the line as it is.
    if (progress.total <= 0) return;
    if (_waiting_block < 0) _wait_on_last_line([] { return QString(); }, 1000, false);
    _progress_text = QStringLiteral("  %1 of %2 %3").arg(progress.done).arg(progress.total).arg(progress.what);
    _show_waited();
}

void OutputPane::_wait_on_last_line(std::function<QString()> status, int interval_ms, bool cancellable) {
    _end_wait();
    _waiting_block = log_text->document()->blockCount() - 2;  // the last block is the empty one after it
    _waiting_text = log_text->document()->findBlockByNumber(_waiting_block).text();
    _status = std::move(status);
    _tick.start(interval_ms);
    _cancel_btn->setEnabled(cancellable);
    _cancel_btn->setVisible(cancellable);
}

void OutputPane::_clear_log() {
    _end_wait();
    log_text->clear();
}

void OutputPane::_end_wait() {
    if (_waiting_block < 0) return;
    _waiting_block = -1;
    _progress_text.clear();
    _tick.stop();
    // The focus moves on before the button goes, so that the keyboard is not left nowhere.
    if (_cancel_btn->hasFocus()) log_text->setFocus(Qt::TabFocusReason);
    _cancel_btn->hide();
}

void OutputPane::_show_waited() {
    const QTextBlock block = log_text->document()->findBlockByNumber(_waiting_block);
    if (!block.isValid()) return;
    QTextCursor line(block);
    line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    line.insertText(_waiting_text + _status() + _progress_text, line.charFormat());
}

}  // namespace quillory::ui
