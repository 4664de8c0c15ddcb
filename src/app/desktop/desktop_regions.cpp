// The font tip (region 2), the Lexicon banner (region 3) and the header icon.
#include "app/desktop/desktop_regions.h"

#include "app/desktop/desktop.h"
#include "app/desktop/fonts.h"
#include "app/desktop/lanczos.h"
#include "app/palette.h"
#include "app/widget_style.h"
#include "core/support/resource_folder.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace quillory::ui {

namespace {

// The tip's banner: a left click anywhere on it, its text included, opens the page.
class FontTip : public QFrame {
public:
    FontTip(QWidget* parent, Warn warn) : QFrame(parent), warn_(std::move(warn)) {}

protected:
    // Presses on the label arrive here too: a plain-text QLabel ignores them, so Qt passes them on
    // to its parent.
    void mousePressEvent(QMouseEvent* event) override {
        // The address is stored without a scheme; unless one is added, QUrl would hold a relative
        // path instead of a web address.
        if (event->button() == Qt::LeftButton) open_web_page(QUrl(QStringLiteral("https://") + FONT_TIP_ADDRESS), warn_);
    }

private:
    Warn warn_;
};

// A banner with one centred label and an inner vertical margin.
QLabel* banner_label(QFrame* banner, const QFont& font, int margin) {
    auto* label = new QLabel(banner);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    auto* column = new QVBoxLayout(banner);
    column->setContentsMargins(0, margin, 0, margin);
    // AlignHCenter keeps the label as wide as its text instead of stretching it across the banner,
    // so a cursor set on the label shows over the text only.
    column->addWidget(label, 0, Qt::AlignHCenter);
    return label;
}

void show_banner(QFrame* banner, QLabel* label, const QString& background, const QString& text, const QString& colour) {
    set_background(banner, background);
    label->setText(text);
    set_foreground(label, colour);
}

}  // namespace

bool font_tip_needed(const QStringList& families) {
    // Without this check an empty list would skip the loop and end in true.
    if (families.isEmpty()) return false;
    for (const QString& family : families) {
        // A family that several foundries supply is listed as "Family [Foundry]".
        const qsizetype foundry = family.indexOf(QStringLiteral(" ["));
        // "Helvetica [Adobe]" has " [" at index 9, so left(9) gives "Helvetica"; the comparison
        // that follows is exact, case included.
        const QString name = foundry < 0 ? family : family.left(foundry);
        if (name == FONT_UI || name == FONT_UI_FREE) return false;
    }
    return true;
}

QWidget* make_font_tip(QWidget* parent, Warn warn) {
    auto* tip = new FontTip(parent, std::move(warn));
    tip->setObjectName(QStringLiteral("font_tip"));
    QLabel* label = banner_label(tip, sans_font(QStringLiteral("Helvetica"), 10), 4);
    show_banner(tip, label, TIP_BG,
                QStringLiteral("tip: install ") + FONT_UI_FREE + QStringLiteral(" for best look — ") + FONT_TIP_ADDRESS, TIP_TEXT);
    label->setCursor(Qt::PointingHandCursor);
    return tip;
}

QFrame* make_lexicon_banner(QWidget* parent) {
    auto* banner = new QFrame(parent);
    banner->setObjectName(QStringLiteral("lexicon_banner"));
    QLabel* label = banner_label(banner, ui_font(11), 6);
    show_banner(banner, label, BG2, LEXICON_ASKED, DIM);
    return banner;
}

// The banner must hold a label, as one from make_lexicon_banner does: findChild looks it up, and
// the result is used without a null check.
void show_lexicon_state(QFrame* banner, bool lexicon_running) {
    QLabel* label = banner->findChild<QLabel*>();
    if (lexicon_running)
        show_banner(banner, label, LEXICON_OPEN_BG, QStringLiteral("⚠️  Lexicon is open — close it before generating!"),
                    WARN);
    else
        show_banner(banner, label, LEXICON_CLOSED_BG, QStringLiteral("✓  Lexicon is closed — safe to generate"), GREEN);
}

QImage icon_image(const QString& folder) { return QImage(folder + QStringLiteral("/Quillory.png")); }

QImage header_icon_image(const QImage& image, qreal ratio) {
    if (image.isNull()) return {};
    // Rounded to whole device pixels: a ratio of 1.25 gives 60, and 1.1 gives 52.8, hence 53.
    const int side = qRound(48 * ratio);
    QImage small = lanczos_resize(image, side, side);
    // Without the ratio Qt would draw a 96-pixel image 96 logical pixels wide instead of 48.
    small.setDevicePixelRatio(ratio);
    return small;
}

// Returns a reference to the one stored function, so an assignment through it holds for every
// later call. The default asks resource_folder() anew each time it is called.
std::function<QString()>& icon_folder() {
    static std::function<QString()> folder = [] { return resource_folder(); };
    return folder;
}

}  // namespace quillory::ui
