#include "app/panels/name_editor.h"

#include "app/desktop/fonts.h"
#include "app/palette.h"
#include "app/panels/edge_scroll_bar.h"
#include "app/widget_style.h"
#include "core/text/text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <algorithm>
#include <QLabel>
#include <QPushButton>

namespace quillory::ui {

NameEditor::NameEditor(QWidget* root_window, QSplitter* paned_window)
    : QFrame(root_window), root(root_window), pane(paned_window) {
    setObjectName(QStringLiteral("name_editor"));
    hide();
    set_background(this, BG2);
    QVBoxLayout* column = region_column(this);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 6, 8, 2);
    header->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("edit names before generating  (one per line)"), this);
    title->setFont(ui_font(10));
    set_foreground(title, DIM);
    header->addWidget(title);
    header->addStretch(1);
    auto* clear = new QPushButton(QStringLiteral("clear"), this);
    clear->setObjectName(QStringLiteral("clear_btn"));
    clear->setToolTip(QStringLiteral("empties the list; Ctrl+Z in the list brings it back"));
    clear->setFont(ui_font(9));
    clear->setFlat(true);
    clear->setCursor(Qt::PointingHandCursor);
    clear->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %2; padding: 0 2px; }"
                                        "QPushButton:focus { border-color: %3; }")
                             .arg(FAINT, BG2, ACCENT));
    connect(clear, &QPushButton::clicked, this, &NameEditor::_clear_editor);
    add_with_gaps(header, clear, {4, 0, 0, 0});
    column->addLayout(header);

    editor_text = new QPlainTextEdit(this);
    editor_text->setObjectName(QStringLiteral("editor_text"));
    editor_text->setFont(mono_font(11));
    editor_text->setFrameShape(QFrame::NoFrame);
    editor_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A name wider than the editor brings a sideways bar, in the look of the pane's own.
    editor_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    editor_text->horizontalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:horizontal { background: %1; border: none; height: 12px; }"
                       "QScrollBar::handle:horizontal { background: %2; min-width: 24px; }"
                       "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
                       "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }")
            .arg(BG2, BG3));
    // Tab moves on to the next control, so that the keyboard is never trapped here;
    // Ctrl+Tab or Alt+Tab types a tab.
    editor_text->setTabChangesFocus(true);
    editor_text->installEventFilter(this);
    QPalette pal = editor_text->palette();
    pal.setColor(QPalette::Base, QColor(BG2));
    pal.setColor(QPalette::Text, QColor(ACCENT));  // also the insertion cursor
    pal.setColor(QPalette::Highlight, QColor(BG3));
    pal.setColor(QPalette::HighlightedText, QColor(ACCENT));
    editor_text->setPalette(pal);
    // Command-A (Ctrl-A off macOS) is the editor's own select-all key: it selects the whole
    // text and takes the key, so nothing around the editor sees it.

    // The scroll bar stands at the pane's right edge, outside the editor's gaps.
    add_text_with_edge_bar(column, editor_text, {8, 0, 8, 8}, 5);
}

bool NameEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_text && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
            editor_text->insertPlainText(QStringLiteral("\t"));
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void NameEditor::_fill_editor(const QStringList& names) {
    editor_text->setPlainText(names.join(QLatin1Char('\n')));
    if (parentWidget() == pane) return;  // the user's division stays
    pane->insertWidget(0, this);
    pane->setStretchFactor(0, 1);
    show();
    pane->refresh();  // the sash before the output pane counts before the sizes are set
    // The editor takes what its names need, down to its least and up to half; the output
    // pane keeps the rest, so that a generation's lines stay in view below the names.
    const int total = pane->sizes().value(0) + pane->sizes().value(1);
    const int least = minimumSizeHint().height();  // holds five lines
    const int need = least + int(std::max<qsizetype>(0, names.size() - 5)) * editor_text->fontMetrics().lineSpacing();
    const int editor = std::clamp(need, least, std::max(least, total / 2));
    pane->setSizes({editor, total - editor});
}

void NameEditor::_clear_editor() {
    if (editor_text->document()->isEmpty()) return;
    // Through a cursor, so that the document keeps the names on its undo stack.
    QTextCursor all(editor_text->document());
    all.select(QTextCursor::Document);
    all.removeSelectedText();
    editor_text->setFocus(Qt::OtherFocusReason);
    emit log(QStringLiteral("names cleared."), LogTag::normal);
}

void NameEditor::_remove_names() {
    editor_text->clear();
    if (parentWidget() != pane) return;
    hide();
    setParent(root);  // out of the paned window; the output pane fills it again
}

std::optional<QStringList> NameEditor::_get_editor_names() const {
    // The raw text keeps no-break spaces, which the plain text would turn into spaces.
    QString text = editor_text->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
    const QStringList names = quillory::text::edited_name_lines(text);
    if (names.isEmpty()) return std::nullopt;
    return names;
}

}  // namespace quillory::ui
