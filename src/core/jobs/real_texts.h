#pragma once
// What identifies the tracks of a history: the texts that a mockup must not show.

#include "core/history/history_reading.h"
#include "core/text/real_text_finder.h"

#include <QList>
#include <QStringList>
#include <QStringView>

namespace quillory {

// The played files' texts as plain text (escapes decoded): the file name of each play without
// its audio extension (and its artist and title, when it reads "artist - title"), and of each
// played file's collection entry its TITLE, ARTIST, album TITLE and the LABEL, REMIXER,
// PRODUCER, MIX and CATALOG_NO of INFO. The finder keeps those that identify a track.
text::RealTextFinder real_text_finder(QStringView content, const QList<CollectionEntry>& collection,
                                      const QList<HistoryTrack>& plays);

// The same for a whole history text: its collection and all its plays.
text::RealTextFinder history_real_text_finder(QStringView content);

// Names listed one by one where they show a real text; the editor shows the rest.
inline constexpr qsizetype SHOWN_REAL_NAMES = 5;

// One line for each name that shows real texts, in the order of the names:
// "  name  (“real”, “real”)".
QStringList real_text_lines(const QStringList& names, const text::RealTextFinder& real);

}  // namespace quillory
