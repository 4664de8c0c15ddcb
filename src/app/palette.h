#pragma once
// The window's dark palette and font families. Every text colour reads at 4.5:1 or more
// on every ground it stands on, also at 1x where small strokes never reach their full colour
// (tests/app/test_contrast.cpp measures it): hence DIM, FAINT and ORANGE a step lighter.

#include <QString>

namespace quillory::ui {

inline const QString BG = QStringLiteral("#1B1B1B");
inline const QString BG2 = QStringLiteral("#272828");
inline const QString BG3 = QStringLiteral("#333333");
inline const QString ACCENT = QStringLiteral("#FDC400");
inline const QString ORANGE = QStringLiteral("#E86000");
inline const QString TEXT = QStringLiteral("#E0E0E0");
inline const QString DIM = QStringLiteral("#A0A0A0");
inline const QString GREEN = QStringLiteral("#5DBB63");
inline const QString WARN = QStringLiteral("#E8A020");
inline const QString HOVER_PLAIN = QStringLiteral("#4A4A4A");
// A quieter grey, still readable on BG2: hints beside a heading, "clear", the timing row's
// dots, a date field's placeholder.
inline const QString FAINT = QStringLiteral("#9C9C9C");
// A pressed button's fill sinks toward it.
inline const QString PRESS_SHADE = QStringLiteral("#000000");
// The font tip and the Lexicon banner: a tinted dark fill each.
inline const QString TIP_BG = QStringLiteral("#1A1A2A");
inline const QString TIP_TEXT = QStringLiteral("#6688AA");
inline const QString LEXICON_OPEN_BG = QStringLiteral("#2A1A00");
inline const QString LEXICON_CLOSED_BG = QStringLiteral("#1A2A1A");

inline const QString FONT_UI = QStringLiteral("Century Gothic");
// The free look-alike that the font tip suggests: used when FONT_UI is missing.
inline const QString FONT_UI_FREE = QStringLiteral("Didact Gothic");
inline const QString FONT_MONO = QStringLiteral("SF Mono");

}  // namespace quillory::ui
