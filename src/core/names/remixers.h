#pragma once
// Fake names made out of the track names themselves: artists and titles dealt
// out again across the list, or the words of one name shuffled and cut anew.
// Every draw goes through the process-wide random source.

#include <QString>
#include <QStringList>

namespace quillory {

extern const QStringList FAKE_VERSION_TAGS;

QStringList shuffle_mix(const QStringList& tracks);
QString word_scramble_track(const QString& name);
// The cross-track mix (cross) comes first; the word scramble works on its result.
QStringList apply_chaos(const QStringList& fake_names, bool cross, bool scramble);

}  // namespace quillory
