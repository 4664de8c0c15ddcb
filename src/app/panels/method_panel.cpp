/*
 * Builds the column of choices and commands, and ties its choice controls to bound values that
 * hold the state. A user's click or typing sets the bound value, and an observer on that value
 * brings the control back in line, so code that sets a value directly updates the screen by the
 * same path. Readers such as name_choice take the bound values and do not ask the widgets. The
 * command buttons do no work here: they emit signals, and set_running locks them for the length of
 * a job.
 */
#include "app/panels/method_panel.h"

#include "app/desktop/fonts.h"
#include "app/dialogs.h"
#include "app/palette.h"
#include "app/settings_dialog.h"
#include "app/widget_style.h"
#include "core/ai/api_keys.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace quillory::ui {

namespace {

// A method's label in the list and its tooltip.
struct MethodText {
    QString label, tip;
};

// The switch has no default, so a compiler that warns about unhandled enum values can point at a
// method added without a text.
MethodText method_text(NameMethod method) {
    switch (method) {
        case NameMethod::claude:
            return {QStringLiteral("Claude API  (recommended)"),
                    QStringLiteral("fake names from Anthropic's Claude (needs an API key; falls back to the swap rules)")};
        case NameMethod::gemini:
            return {QStringLiteral("Gemini API"),
                    QStringLiteral("fake names from Google's Gemini (needs an API key; falls back to the swap rules)")};
        case NameMethod::auto_generate:
            return {QStringLiteral("auto-generate  (swap rules)"), QStringLiteral("built-in swap rules: no network, no key")};
        case NameMethod::shuffle_mix:
            return {QStringLiteral("remix names from this tracklist"),
                    QStringLiteral("artists and titles of this tracklist, mixed across its tracks")};
        case NameMethod::word_scramble:
            return {QStringLiteral("🎲  scramble words within each track"),
                    QStringLiteral("the words of each track, scrambled within it")};
        case NameMethod::txt_default:
            return {QStringLiteral("mockup-fake-names.txt"), QStringLiteral("names from the built-in list, one per line")};
        case NameMethod::txt_custom:
            return {QStringLiteral("custom .txt file…"), QStringLiteral("names from a text file of your own, one per line")};
    }
    // Reached only by a value that has no case above; its button would then have an empty label
    // and no tooltip.
    return {};
}

// Radio and check buttons: TEXT on BG, ACCENT while the pointer is over them or they have
// the focus, and then a frame in ACCENT round them (kept in BG otherwise, so nothing moves). Their marks are drawn here, bright enough for the dark ground: a ring or box in
// DIM, filled with ACCENT when chosen. Set once on the frame that holds them, so that the
// sheet is read once rather than for every button.
void style_choices(QWidget* frame) {
    // The arguments fill %1 to %5 in order: TEXT, BG, ACCENT, DIM, BG2. The indicator is 10px wide
    // with a 2px border on both sides, 14px in all, so a radius of 7px makes the radio's ring a
    // full circle; change these sizes together. The gradient keeps ACCENT up to 0.55 of the radius
    // and reaches BG2 at 0.65, which leaves a dot with a soft edge inside the ring.
    frame->setStyleSheet(
        QStringLiteral("QRadioButton, QCheckBox { color: %1; background-color: %2; spacing: 6px;"
                       " border: 1px solid %2; border-radius: 3px; }"
                       "QRadioButton:hover, QCheckBox:hover, QRadioButton:focus, QCheckBox:focus { color: %3; }"
                       "QRadioButton:focus, QCheckBox:focus { border-color: %3; }"
                       "QRadioButton::indicator, QCheckBox::indicator { width: 10px; height: 10px;"
                       " border: 2px solid %4; background-color: %5; }"
                       "QRadioButton::indicator { border-radius: 7px; }"
                       "QCheckBox::indicator { border-radius: 2px; }"
                       "QRadioButton::indicator:hover, QCheckBox::indicator:hover { border-color: %3; }"
                       "QRadioButton::indicator:checked { background-color: qradialgradient(cx: 0.5, cy: 0.5,"
                       " radius: 0.5, fx: 0.5, fy: 0.5, stop: 0 %3, stop: 0.55 %3, stop: 0.65 %5, stop: 1 %5); }"
                       "QCheckBox::indicator:checked { background-color: %3; border-color: %3; }")
            .arg(TEXT, BG, ACCENT, DIM, BG2));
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

// A check box that shows the variable and sets it when clicked.
QCheckBox* bound_check(QWidget* parent, const QString& label, BoundBool* variable) {
    // The label goes through literal because a booster's text holds an "&", which Qt would
    // otherwise swallow as a shortcut mark.
    auto* check = new QCheckBox(literal(label), parent);
    check->setFont(ui_font(11));
    check->setChecked(variable->get());
    // Uses clicked and not toggled: clicked comes from the user, while the setChecked in the
    // observer below does not emit it, so an update from the variable is not written back to it.
    QObject::connect(check, &QCheckBox::clicked, check, [variable](bool on) { variable->set(on); });
    variable->observe(check, [check, variable] { check->setChecked(variable->get()); });
    return check;
}

}  // namespace

// The build calls run from top to bottom of the panel, so their order is the order on screen.
// Swapping two of them moves the regions and, as Qt chains focus in order of creation, the Tab
// order too.
MethodPanel::MethodPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("method_panel"));
    QVBoxLayout* column = region_column(this);
    // The heading stands above the list it names.
    add_region(column, plain_label(this, QStringLiteral("fake name method"), 12, TEXT), 16, 2, 2);
    build_method_list(column);
    add_separator(column, this, 12, 1, 6);
    build_chaos_boosters(column);
    add_separator(column, this, 12, 6, 4);
    build_mockup_choices(column);
    build_command_buttons(column);
}

// Makes one radio button for each entry of NAME_METHODS, then the row for a names file of the
// user's own, which belongs to the txt_custom method.
void MethodPanel::build_method_list(QVBoxLayout* regions) {
    QWidget* list = region_frame(this);
    // The sheet also reaches the line edit created further down in this frame, which is why that
    // field carries a sheet of its own.
    style_choices(list);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    for (const NameMethod value : NAME_METHODS) {
        const MethodText text = method_text(value);
        auto* radio = new QRadioButton(literal(text.label), list);
        radio->setFont(ui_font(12));
        radio->setToolTip(text.tip);
        radio->setAutoExclusive(false);  // the bound value decides which one is on
        radio->setChecked(method.get() == value);
        // A click only states the new method; the observers then set the marks. When the method
        // goes from claude to gemini, the gemini button finds its own value and turns on, and the
        // claude button finds another and turns off.
        connect(radio, &QRadioButton::clicked, this, [this, value] { method.set(value); });
        method.observe(radio, [this, radio, value] { radio->setChecked(method.get() == value); });
        add_with_gaps(column, radio, {0, 1, 0, 1});
    }

    custom_row = new QWidget(list);
    custom_row->setObjectName(QStringLiteral("custom_row"));
    auto* row = new QHBoxLayout(custom_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* field = new QLineEdit(names_file.get(), custom_row);
    field->setFont(mono_font(10));
    // A sheet, as the choices' sheet on the frame would otherwise paint the field white.
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: none; }").arg(BG2, TEXT));
    field->setFrame(false);
    field->setTextMargins(0, 4, 0, 4);
    // Wide enough for 42 characters of the fixed-width font plus 4 pixels. The width does not
    // follow the text, so a longer path scrolls inside the field.
    field->setFixedWidth(QFontMetrics(field->font()).horizontalAdvance(QString(42, QLatin1Char('0'))) + 4);
    // textEdited is emitted for the user's typing but not for setText, so the observer below
    // cannot start a loop.
    connect(field, &QLineEdit::textEdited, field, [this](const QString& text) { names_file.set(text); });
    names_file.observe(field, [this, field] {
        // While the user types, the value already equals the text. Calling setText anyway would
        // throw the cursor to the end of the field after each key typed in the middle.
        if (field->text() != names_file.get()) field->setText(names_file.get());
    });
    add_with_gaps(row, field, {22, 0, 4, 0});
    RoundedButton* browse = make_button(custom_row, QStringLiteral("browse…"), [this] { _browse_txt(); });
    browse->setObjectName(QStringLiteral("browse_txt_btn"));
    row->addWidget(browse);
    row->addStretch(1);
    add_with_gaps(column, custom_row, {0, 2, 0, 0});
    // Agrees with the initial method, claude. If the panel is to start with txt_custom, the row
    // has to be shown here.
    custom_row->hide();
    method.observe(custom_row, [this] { _on_method_change(); });

    add_region(regions, list, 16, 0, 5);
}

void MethodPanel::_on_method_change() { custom_row->setVisible(method.get() == NameMethod::txt_custom); }

// A cancelled dialog returns an empty path, and the file chosen before stays. A picked path is
// only put into names_file, whose observer then writes it into the field.
void MethodPanel::_browse_txt() {
    const QString path = dialog_seam().open_file(window(), QStringLiteral("Select fake names txt"), QString(),
                                                 QStringLiteral("Text files (*.txt);;All files (*)"));
    if (!path.isEmpty()) names_file.set(path);
}

// The two boosters are independent of each other and of the method, so both can be on at once.
// Unlike the mockup choices below, a click on them is not saved to the settings file.
void MethodPanel::build_chaos_boosters(QVBoxLayout* regions) {
    QWidget* header = region_frame(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(plain_label(header, QStringLiteral("💥  chaos boosters"), 11, DIM));
    add_with_gaps(row, plain_label(header, QStringLiteral("stack on top of any method above"), 10,
                                   FAINT), {8, 0, 0, 0});
    row->addStretch(1);
    add_region(regions, header, 16, 0, 4);

    QWidget* checks = region_frame(this);
    style_choices(checks);
    auto* column = new QVBoxLayout(checks);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const std::pair<QString, BoundBool*> boosters[] = {
        {QStringLiteral("🔀  cross-track mix  — swap artists & titles between tracks"), &cross},
        {QStringLiteral("🎲  word scramble  — remix words within each track"), &scramble},
    };
    // Aligned left, a check box is only as wide as its label, so its focus frame and hover area
    // end there and do not run across the panel.
    for (const auto& [label, variable] : boosters) column->addWidget(bound_check(checks, label, variable), 0, Qt::AlignLeft);
    add_region(regions, checks, 16, 0, 2);
}

// Both boxes are made from the same table, so a further choice needs one more entry with its
// object name, texts, settings member and bound value. The stretches before and after the boxes
// centre them.
void MethodPanel::build_mockup_choices(QVBoxLayout* regions) {
    QWidget* checks = region_frame(this);
    style_choices(checks);
    auto* row = new QHBoxLayout(checks);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    struct Choice {
        const char* object_name;
        QString label, tip;
        QString setting;  // the member of the settings file that remembers it
        BoundBool* variable;
    };
    const Choice choices[] = {
        {"own_links_folder_box", QStringLiteral("links in a folder of their own"),
         QStringLiteral("hides the music folders' names: the links go into one folder beside the mockup, "
                        "which the mockup's paths name instead"),
         QStringLiteral("own_links_folder"), &own_links_folder},
        {"leave_out_cover_art_box", QStringLiteral("leave out cover art"),
         QStringLiteral("hides the covers a player shows from its cover cache: the played tracks lose their "
                        "cover art id (a cover inside an audio file still shows)"),
         QStringLiteral("leave_out_cover_art"), &no_cover_art},
    };
    row->addStretch(1);
    for (const Choice& choice : choices) {
        // Must come before bound_check, which takes the box's first state from the variable.
        // Loading does not write the setting back, since saving hangs on the user's click.
        choice.variable->set(get_flag(choice.setting));
        QCheckBox* check = bound_check(checks, choice.label, choice.variable);
        check->setObjectName(QString::fromLatin1(choice.object_name));
        check->setToolTip(choice.tip);
        // A second handler beside the one in bound_check, which was connected first and has
        // therefore already set the variable. The setting's name is captured by value because the
        // table of choices is gone once this method returns. When saving fails, the box and the
        // variable keep the new choice for this run and the reason goes to the log.
        connect(check, &QCheckBox::clicked, this, [this, setting = choice.setting](bool on) {
            if (const Result<void> saved = save_flag(setting, on); !saved) emit log(cannot_save(saved.reason()), LogTag::warn);
        });
        add_with_gaps(row, check, {8, 0, 8, 0});
    }
    row->addStretch(1);
    add_region(regions, checks, 16, 0, 6);
}

// The buttons are made in the order in which they stand, so Tab walks them from left to right.
// Only the middle one passes true to make_button.
void MethodPanel::build_command_buttons(QVBoxLayout* regions) {
    QWidget* buttons = region_frame(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    preview_btn = make_button(buttons, QStringLiteral("preview & edit names"), [this] { emit preview_clicked(); },
                              false, 20, 8);
    gen_btn = make_button(buttons, QStringLiteral("generate mockup"), [this] { emit generate_clicked(); }, true, 20, 8);
    clean_btn = make_button(buttons, QStringLiteral("cleanup symlinks"), [this] { emit cleanup_clicked(); }, false,
                            20, 8);
    preview_btn->setObjectName(QStringLiteral("preview_btn"));
    gen_btn->setObjectName(QStringLiteral("gen_btn"));
    clean_btn->setObjectName(QStringLiteral("clean_btn"));
    for (RoundedButton* button : {preview_btn, gen_btn, clean_btn}) add_with_gaps(row, button, {6, 0, 6, 0});
    row->addStretch(1);
    add_region(regions, buttons, 0, 0, 4);
}

// Returns a copy of the values at this moment, so later clicks do not change a choice already
// handed out. names_file is filled in whatever the method is; it has a meaning for txt_custom
// only.
NameChoice MethodPanel::name_choice() const {
    NameChoice choice;
    choice.method = method.get();
    choice.names_file = names_file.get();
    choice.cross = cross.get();
    choice.scramble = scramble.get();
    return choice;
}

// Works on its own copy and overwrites just the two hiding choices, so a track count, date and
// nudges set before, as by the history panel's mockup_options, pass through unchanged.
MockupOptions MethodPanel::with_hiding(MockupOptions options) const {
    options.own_links_folder = own_links_folder.get();
    options.no_cover_art = no_cover_art.get();
    return options;
}

// Calling it twice with the same value does no harm: a button already disabled no longer has the
// focus, so a second true leaves the remembered button as it is.
void MethodPanel::set_running(bool running) {
    for (RoundedButton* b : {gen_btn, clean_btn, preview_btn}) {
        // Qt would move the focus of a button it disables on to the next control.
        if (running && b->hasFocus()) {
            // The focus has to be remembered and moved before setEnabled below, because afterwards
            // the button has already lost it.
            _focus_back = b;
            setFocus(Qt::OtherFocusReason);
        }
        b->setEnabled(!running);
    }
    // Runs after the loop, as a button that is still disabled cannot take the focus. The focus
    // goes back only if the panel still holds it: a user who moved to another control during the
    // job is left there. The remembered button is dropped in both cases, so a later job does not
    // return to it.
    if (!running && _focus_back) {
        if (hasFocus()) _focus_back->setFocus(Qt::OtherFocusReason);
        _focus_back = nullptr;
    }
}

}  // namespace quillory::ui
