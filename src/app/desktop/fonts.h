#pragma once
// Fonts with fallbacks: the window's own families exist only on macOS, and Qt would
// otherwise fall back to a proportional font, also for the monospace one.

#include <QFont>
#include <QString>

namespace quillory::ui {

// Sizes count points at 72 per inch, that is pixels.

// FONT_UI, then sans-serif stand-ins.
QFont ui_font(int size, bool bold = false);
// FONT_MONO, then monospace stand-ins, so that columns stay aligned everywhere.
QFont mono_font(int size, bool bold = false);
// A named sans family ("SF Pro", "SF Pro Text", "Helvetica"), then sans-serif stand-ins.
QFont sans_font(const QString& family, int size, bool bold = false);

}  // namespace quillory::ui
