// The top of the window: the header (the icon and title block at the left, the API keys
// button at the right), then the font tip and the Lexicon banner.
#include "app/app.h"

#include "app/desktop/desktop.h"
#include "app/desktop/desktop_regions.h"
#include "app/desktop/fonts.h"
#include "app/palette.h"
#include "app/widget_style.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>

namespace quillory::ui {

void App::_build_header() {
    auto* header = new QFrame(root);
    set_background(header, BG2);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(0);

    // The group at the left: the header icon, when there is one, then the two lines.
    auto* group = new QWidget(header);
    auto* group_row = new QHBoxLayout(group);
    group_row->setContentsMargins(0, 0, 0, 0);
    group_row->setSpacing(0);
    // The icon's place; _show_header_icon fills it or takes it away.
    _icon_box = new QWidget(group);
    auto* icon_row = new QHBoxLayout(_icon_box);
    icon_row->setContentsMargins(0, 0, 8, 0);
    auto* icon_label = new QLabel(_icon_box);
    icon_label->setObjectName(QStringLiteral("header_icon"));
    icon_label->setFixedSize(48, 48);
    icon_row->addWidget(icon_label);
    group_row->addWidget(_icon_box);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Quillory"), group);
    title->setFont(ui_font(14));
    set_foreground(title, ACCENT);
    auto* subtitle = new QLabel(QStringLiteral("sablewick"), group);
    subtitle->setFont(ui_font(10));
    set_foreground(subtitle, DIM);
    lines->addWidget(title, 0, Qt::AlignLeft);
    lines->addWidget(subtitle, 0, Qt::AlignLeft);
    group_row->addLayout(lines);

    add_with_gaps(row, group, {12, 0, 12, 0});
    row->addStretch(1);
    RoundedButton* keys = _btn(header, QStringLiteral("⚙️  API keys"), [this] { _show_api_settings(); });
    keys->setObjectName(QStringLiteral("api_keys_btn"));
    add_with_gaps(row, keys, {12, 0, 12, 0});
    add_region(_regions, header, 0, 0, 0);
}

void App::_show_header_icon() {
    const auto [source, small] = _icon_images.get();
    if (small.isNull()) {
        delete _icon_box;  // no icon: the title block moves to the left edge
        _icon_box = nullptr;
        return;
    }
    _icon_box->findChild<QLabel*>()->setPixmap(QPixmap::fromImage(small));
    // The same image is the application's window icon (title bar, task switcher, Dock);
    // Qt scales it to whatever size each of them asks for.
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(source)));
}

// Both are built with the window, and filled once it shows: reading every installed font
// family and waiting for pgrep would hold back its first paint. The font tip stays hidden
// until _show_font_tip decides; the Lexicon banner says it is asking until the probe answers
// (_show_lexicon_banner).
void App::_build_desktop_regions() {
    _font_tip = make_font_tip(root, [this](const QString& message) { _log(message, LogTag::warn); });
    _font_tip->hide();
    add_region(_regions, _font_tip, 12, 6, 0);
    _lexicon_banner = make_lexicon_banner(root);
    add_region(_regions, _lexicon_banner, 12, 10, 2);
}

void App::_show_font_tip() { _font_tip->setVisible(font_tip_needed(desktop_seam().font_families())); }

void App::_show_lexicon_banner(LexiconProbe& probe) {
    show_lexicon_state(_lexicon_banner, probe.running());
    if (probe.failure())
        _log(QStringLiteral("could not tell whether Lexicon is open (") + *probe.failure() + QStringLiteral(")."),
             LogTag::warn);
}

}  // namespace quillory::ui
