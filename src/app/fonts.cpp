/*
 * Builds fonts as ordered lists of families, of which Qt takes the first one installed, so the
 * wanted family stands first and the generic name last.
 */
#include "app/fonts.h"

#include "app/palette.h"

#include <QStringList>

namespace quillory::ui {

namespace {

QFont make_font(const QStringList& families, QFont::StyleHint hint, int point_size, bool bold) {
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hint);
    // Points, not pixels: the height on screen follows the logical resolution, so 12 points are 16
    // pixels at 96 dots per inch.
    font.setPointSize(point_size);
    font.setBold(bold);
    return font;
}

}  // namespace

QFont ui_font(int point_size, bool bold) {
    return make_font({FONT_UI, QStringLiteral("Didact Gothic"), QStringLiteral("Helvetica"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")},
                     QFont::SansSerif, point_size, bold);
}

QFont mono_font(int point_size, bool bold) {
    QFont font = make_font({FONT_MONO, QStringLiteral("Menlo"), QStringLiteral("DejaVu Sans Mono"),
                            QStringLiteral("monospace")},
                           QFont::Monospace, point_size, bold);
    // Asks for equal character widths as well, in case none of the named families is found.
    font.setFixedPitch(true);
    return font;
}

QFont sans_font(const QString& family, int point_size, bool bold) {
    return make_font({family, QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("sans-serif")},
                     QFont::SansSerif, point_size, bold);
}

}  // namespace quillory::ui
