#pragma once
// What identifies the tracks of a history: the texts that a mockup must not show.

#include "core/history/history_reading.h"
#include "core/text/real_text_finder.h"

#include <QList>
#include <QStringView>

namespace quillory {

// The played files' texts as plain text (escapes decoded): the file name of each play without
// its audio extension (and its artist and title, when it reads "artist - title"), and of each
// played file's collection entry its TITLE, ARTIST, album TITLE and the LABEL, REMIXER,
// PRODUCER, MIX and CATALOG_NO of INFO. The finder keeps those that identify a track.
text::RealTextFinder real_text_finder(QStringView content, const QList<CollectionEntry>& collection,
                                      const QList<HistoryTrack>& plays);

}  // namespace quillory
