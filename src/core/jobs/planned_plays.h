#pragma once
// The plays of a mockup before it is written, as the window's table shows them: each play of
// the history as a player reads it, and where a mockup of any length and nudges starts it.

#include "core/history/history_reading.h"
#include "core/text/real_text_finder.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace quillory {

struct PlannedPlay {
    std::optional<qint64> start;  // seconds since midnight, as the history has it
    QString real;                 // what a player shows: "artist - title", else the file's name
    PlayType type = PlayType::track;
    bool missing = false;         // a file's key that reaches no file
    bool operator==(const PlannedPlay&) const = default;
};

struct PlannedPlays {
    QList<PlannedPlay> plays;  // every play of the history, in order
    qint64 average = 210;      // how long each play added after the last one lasts
    // What no fake name may show; shared, so that the window looks up each edit at once.
    std::shared_ptr<const text::RealTextFinder> real = std::make_shared<text::RealTextFinder>();
};

// The plays of a history text, read on a worker: each stats its file once.
PlannedPlays planned_plays(const QString& text);

// Where play i of the mockup starts: the history's play i modulo its count, shifted by the
// start nudge (the history's last play by the end nudge too); the plays added after the last
// follow it at the average length each. Absent when the play has no start time.
std::optional<qint64> planned_start(const PlannedPlays& planned, qsizetype i, qint64 start_nudge, qint64 end_nudge);

}  // namespace quillory
