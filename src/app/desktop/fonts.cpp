#include "app/desktop/fonts.h"

#include "app/palette.h"

#include <QStringList>

namespace quillory::ui {

namespace {

// Sizes are the window's design sizes at 72 points per inch, the macOS measure: taken as
// pixels they give the same look on every system, so that each region keeps its width.
QFont make_font(const QStringList& families, QFont::StyleHint hint, int size, bool bold) {
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hint);
    font.setPixelSize(size);
    font.setBold(bold);
    return font;
}

}  // namespace

QFont ui_font(int size, bool bold) {
    return make_font({FONT_UI, FONT_UI_FREE, QStringLiteral("Helvetica"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")},
                     QFont::SansSerif, size, bold);
}

QFont mono_font(int size, bool bold) {
    QFont font = make_font({FONT_MONO, QStringLiteral("Menlo"), QStringLiteral("DejaVu Sans Mono"),
                            QStringLiteral("monospace")},
                           QFont::Monospace, size, bold);
    font.setFixedPitch(true);
    return font;
}

QFont sans_font(const QString& family, int size, bool bold) {
    return make_font({family, QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("sans-serif")},
                     QFont::SansSerif, size, bold);
}

}  // namespace quillory::ui
