#pragma once
// The parts of the window settled by probing the desktop once while it is built: the
// font tip, the Lexicon banner and the header icon.

#include "app/desktop/desktop.h"

#include <QFrame>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

namespace quillory::ui {

// The Didact Gothic specimen page, without a scheme; the tip opens "https://" + this.
inline const QString FONT_TIP_ADDRESS = QStringLiteral("fonts.google.com/specimen/Didact+Gothic");

// True when both FONT_UI and FONT_UI_FREE are missing from the installed families. An
// empty list means the families could not be read, and then no tip is shown either.
bool font_tip_needed(const QStringList& families);

// The font tip banner (object name "font_tip"); a left click anywhere on it opens the page,
// or tells warn why it could not.
QWidget* make_font_tip(QWidget* parent, Warn warn);

// What the banner says until the probe has answered.
inline const QString LEXICON_ASKED = QStringLiteral("checking whether Lexicon is open…");

// The banner (object name "lexicon_banner"), LEXICON_ASKED until show_lexicon_state says
// whether Lexicon is open; it says so again after every probe.
QFrame* make_lexicon_banner(QWidget* parent);
void show_lexicon_state(QFrame* banner, bool lexicon_running);

// Quillory.png from folder; a null image when it is missing or cannot be read.
QImage icon_image(const QString& folder);

// The icon image at 48 × 48 logical pixels, resampled for a screen of the given device
// pixel ratio (96 × 96 at 2, the ratio set on the result) so that it is as sharp as the
// text beside it; a null image for a null image. Safe off the window thread.
QImage header_icon_image(const QImage& image, qreal ratio = 1);

// Where the header looks for its icon: the resource folder; tests point it elsewhere.
std::function<QString()>& icon_folder();

}  // namespace quillory::ui
