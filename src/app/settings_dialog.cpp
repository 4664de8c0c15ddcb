#include "app/settings_dialog.h"

#include "app/controls/rounded_button.h"
#include "app/desktop/fonts.h"
#include "app/palette.h"
#include "app/widget_style.h"
#include "core/ai/api_keys.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace quillory::ui {

namespace {

// Where the keys go, as the user knows the place.
const QString CONFIG_SHOWN = QStringLiteral("~/.config/sablewick-mockup/config.json");

// Width of n characters of the font, counted like "0", the font's average digit.
int char_width(const QFont& font, int n) { return n * QFontMetrics(font).horizontalAdvance(QLatin1Char('0')); }

// One centred line of text with outer gaps above and below.
void add_line(QVBoxLayout* layout, QWidget* parent, const QString& text, const QFont& font, const QString& colour,
              int above, int below) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    set_foreground(label, colour);
    add_with_gaps(layout, label, {0, above, 0, below});
}

}  // namespace

QString cannot_save(const QString& error) { return QStringLiteral("⚠ cannot save to %1: %2").arg(CONFIG_SHOWN, error); }

const QList<KeyRow>& key_rows() {
    static const QList<KeyRow> rows{
        {QStringLiteral("Anthropic (Claude)"), QStringLiteral("ANTHROPIC_API_KEY")},
        {QStringLiteral("Google (Gemini)"), QStringLiteral("GEMINI_API_KEY")},
    };
    return rows;
}

ApiKeysDialog::ApiKeysDialog(QWidget* main_window) : QWidget(main_window, Qt::Dialog) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("API Keys"));
    set_background(this, BG);
    setFixedSize(460, 280);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    add_line(column, this, QStringLiteral("API keys"), ui_font(14), ACCENT, 20, 4);
    add_line(column, this, QStringLiteral("stored in ") + CONFIG_SHOWN, ui_font(10), DIM, 0, 8);
    add_line(column, this, QStringLiteral("cost per run: Claude ~€0.002  ·  Gemini Flash — free tier (60 req/min)"),
             ui_font(10), GREEN, 0, 12);

    for (int i = 0; i < key_rows().size(); ++i) {
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);

        auto* label = new QLabel(key_rows()[i].label, row);
        label->setFont(ui_font(11));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setFixedWidth(char_width(label->font(), 20));
        set_foreground(label, TEXT);

        // Read now: a key saved in another dialog meanwhile shows only in dialogs opened after.
        auto* field = new QLineEdit(get_api_key(key_rows()[i].key_name), row);
        field->setEchoMode(QLineEdit::Password);
        field->setFont(mono_font(10));
        // The style sheet sets the mask character: the platform's own is a dot.
        field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: none; "
                                            "padding: 4px 0px; lineedit-password-character: 42; }")
                                 .arg(BG2, TEXT));
        field->setFixedWidth(char_width(field->font(), 28) + 4);  // + the entry's own 2-pixel side margins
        field->installEventFilter(this);
        connect(field, &QLineEdit::returnPressed, this, [this, i] { _save(i); });
        _fields.append(field);
        _saved.append(field->text());

        line->addWidget(label);
        line->addWidget(field);
        line->addStretch(1);
        add_with_gaps(column, row, {24, 4, 24, 4});
    }

    _save_error = new QLabel(this);
    _save_error->setFont(ui_font(10));
    _save_error->setAlignment(Qt::AlignCenter);
    _save_error->setWordWrap(true);
    _save_error->setObjectName(QStringLiteral("save_error"));
    set_foreground(_save_error, WARN);
    _save_error->hide();
    add_with_gaps(column, _save_error, {24, 8, 24, 0});

    auto* close_row = new QHBoxLayout;
    close_row->setContentsMargins(0, 20, 0, 20);
    close_row->addWidget(new RoundedButton(this, QStringLiteral("Close"), [this] { close(); }), 0, Qt::AlignHCenter);
    column->addLayout(close_row);
    column->addStretch(1);
}

bool ApiKeysDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !_closing) {
        const qsizetype row = _fields.indexOf(qobject_cast<QLineEdit*>(watched));
        if (row >= 0) _save(int(row));
    }
    return QWidget::eventFilter(watched, event);
}

void ApiKeysDialog::closeEvent(QCloseEvent* event) {
    const bool failure_shown = _save_error->isVisible();
    _closing = true;
    _save_changed();
    if (_save_error->isVisible() && !failure_shown) {
        _closing = false;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void ApiKeysDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Saved on every focus loss and Return, also when the text did not change. A key that could
// not be saved stays unsaved, so that closing tries it once more.
void ApiKeysDialog::_save(int row) {
    const Result<void> saved = save_api_key(key_rows()[row].key_name, _fields[row]->text());
    if (saved) _saved[row] = _fields[row]->text();
    _save_error->setText(saved ? QString() : cannot_save(saved.reason()));
    _save_error->setVisible(!saved);
}

// A key typed and not yet confirmed is kept rather than lost with the dialog.
void ApiKeysDialog::_save_changed() {
    for (int row = 0; row < _fields.size(); ++row)
        if (_fields[row]->text() != _saved[row]) _save(row);
}

}  // namespace quillory::ui
