// The method panel: the name methods with the custom list row, the chaos boosters and
// the row of command buttons.
#include "app/app.h"

#include "app/dialogs.h"
#include "app/fonts.h"
#include "app/palette.h"
#include "app/widget_style.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QRadioButton>

namespace quillory::ui {

namespace {

// The switch names each method and has no default; a value outside the enum falls through to an
// empty label.
QString method_label(NameMethod method) {
    switch (method) {
        case NameMethod::claude: return QStringLiteral("Claude API  (recommended)");
        case NameMethod::gemini: return QStringLiteral("Gemini API");
        case NameMethod::auto_generate: return QStringLiteral("auto-generate  (swap rules)");
        case NameMethod::shuffle_mix: return QStringLiteral("remix names from this tracklist");
        case NameMethod::word_scramble: return QStringLiteral("🎲  scramble words within each track");
        case NameMethod::txt_default: return QStringLiteral("mockup-fake-names.txt");
        case NameMethod::txt_custom: return QStringLiteral("custom .txt file…");
    }
    return {};
}

// Radio and check buttons: TEXT on BG, ACCENT while the pointer is over them, the
// indicator filled with BG.
void style_choice(QAbstractButton* button, int size) {
    button->setFont(ui_font(size));
    // The palette sets the indicator's fill, and the style sheet sets the text colours, since the
    // hover colour needs a rule a palette cannot express.
    QPalette pal = button->palette();
    pal.setColor(QPalette::Base, QColor(BG));
    button->setPalette(pal);
    button->setStyleSheet(QStringLiteral("QRadioButton, QCheckBox { color: %1; background-color: %2; }"
                                         "QRadioButton:hover, QCheckBox:hover { color: %3; background-color: %2; }")
                              .arg(TEXT, BG, ACCENT));
}

// Button labels are shown as written: a single "&" would otherwise mark a shortcut key.
QString literal(const QString& label) { return QString(label).replace(QLatin1Char('&'), QLatin1String("&&")); }

QLabel* plain_label(QWidget* parent, const QString& text, int size, const QString& colour) {
    auto* label = new QLabel(text, parent);
    label->setFont(ui_font(size));
    set_foreground(label, colour);
    return label;
}

QWidget* region_frame(QWidget* parent) {
    auto* frame = new QWidget(parent);
    set_background(frame, BG);
    return frame;
}

}  // namespace

// Builds one radio button per entry of NAME_METHODS, with the bound method as the single source of
// which one is on, and the custom file row under them. A click sets the value, and the observers
// then bring the buttons in line with it.
void App::_build_method_list() {
    QWidget* list = region_frame(root);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    for (const NameMethod value : NAME_METHODS) {
        auto* radio = new QRadioButton(literal(method_label(value)), list);
        style_choice(radio, 12);
        radio->setAutoExclusive(false);  // the bound value decides which one is on
        radio->setChecked(method.get() == value);
        // clicked comes from the user and not from setChecked, so the observer below can update
        // the buttons without setting the method again.
        connect(radio, &QRadioButton::clicked, this, [this, value] {
            // Set first, because _on_method_change reads the method to decide on the custom row.
            method.set(value);
            _on_method_change();
        });
        // Each button watches the value, so choosing one turns the former one off, which Qt no
        // longer does once auto-exclusion is off.
        method.observe(radio, [this, radio, value] { radio->setChecked(method.get() == value); });
        add_with_gaps(column, radio, {0, 1, 0, 1});
    }

    custom_row = new QWidget(list);
    auto* row = new QHBoxLayout(custom_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* field = new QLineEdit(custom_txt.get(), custom_row);
    field->setFont(mono_font(10));
    set_background(field, BG2);
    set_foreground(field, TEXT);
    field->setFrame(false);
    field->setTextMargins(0, 4, 0, 4);
    // Wide enough for 42 zeros in this font plus 4 pixels, so the field keeps its size and a
    // longer path scrolls inside it.
    field->setFixedWidth(QFontMetrics(field->font()).horizontalAdvance(QString(42, QLatin1Char('0'))) + 4);
    connect(field, &QLineEdit::textEdited, field, [this](const QString& text) { custom_txt.set(text); });
    // Brings in values set from outside the field, such as a path from _browse_txt. The comparison
    // skips text the user has just typed, since setting it again would move the cursor to the end.
    custom_txt.observe(field, [this, field] {
        if (field->text() != custom_txt.get()) field->setText(custom_txt.get());
    });
    add_with_gaps(row, field, {22, 0, 4, 0});
    row->addWidget(_btn(custom_row, QStringLiteral("Browse…"), [this] { _browse_txt(); }));
    row->addStretch(1);
    add_with_gaps(column, custom_row, {0, 2, 0, 0});
    // Stays hidden until _on_method_change finds the custom file method chosen.
    custom_row->hide();

    _add_region(list, 16, 2, 5);
}

void App::_on_method_change() { custom_row->setVisible(method.get() == NameMethod::txt_custom); }

void App::_browse_txt() {
    const QString path = dialog_seam().open_file(root, QStringLiteral("Select fake names txt"), QString(),
                                                 QStringLiteral("Text files (*.txt);;All files (*)"));
    // Setting the value is enough: the field's observer shows it. An empty path, as after a
    // cancelled dialog, keeps the former one.
    if (!path.isEmpty()) custom_txt.set(path);
}

void App::_build_method_label() {
    _add_region(plain_label(root, QStringLiteral("fake name method"), 12, TEXT), 16, 0, 2);
}

// Builds two independent switches, each tied both ways to its flag, so both, one or neither can be
// on top of the chosen method.
void App::_build_chaos_boosters() {
    QWidget* header = region_frame(root);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(plain_label(header, QStringLiteral("💥  chaos boosters"), 11, DIM));
    add_with_gaps(row, plain_label(header, QStringLiteral("stack on top of any method above"), 10,
                                   QStringLiteral("#555555")), {8, 0, 0, 0});
    row->addStretch(1);
    _add_region(header, 16, 0, 4);

    QWidget* checks = region_frame(root);
    auto* column = new QVBoxLayout(checks);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The handlers copy the pointer, not the table entry, so they stay valid after this local
    // array is gone; the flags themselves must outlive the check boxes.
    const std::pair<QString, BoundBool*> boosters[] = {
        {QStringLiteral("🔀  cross-track mix  — swap artists & titles between tracks"), &post_cross},
        {QStringLiteral("🎲  word scramble  — remix words within each track"), &post_scramble},
    };
    for (const auto& [label, variable] : boosters) {
        auto* check = new QCheckBox(literal(label), checks);
        style_choice(check, 11);
        check->setChecked(variable->get());
        connect(check, &QCheckBox::clicked, this, [variable](bool on) { variable->set(on); });
        variable->observe(check, [check, variable] { check->setChecked(variable->get()); });
        column->addWidget(check, 0, Qt::AlignLeft);
    }
    _add_region(checks, 16, 0, 2);
}

void App::_build_command_buttons() {
    QWidget* buttons = region_frame(root);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // This stretch and the one after the buttons share the spare width, which keeps the three
    // centred.
    row->addStretch(1);
    preview_btn = _btn(buttons, QStringLiteral("preview & edit names"), [this] { _run_preview(); }, false, 20, 8);
    gen_btn = _btn(buttons, QStringLiteral("generate mockup"), [this] { _run_generate(); }, true, 20, 8);
    clean_btn = _btn(buttons, QStringLiteral("cleanup symlinks"), [this] { _run_cleanup(); }, false, 20, 8);
    for (RoundedButton* button : {preview_btn, gen_btn, clean_btn}) add_with_gaps(row, button, {6, 0, 6, 0});
    row->addStretch(1);
    _add_region(buttons, 0, 0, 4);
}

}  // namespace quillory::ui
