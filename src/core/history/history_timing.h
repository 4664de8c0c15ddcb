#pragma once
// The timing facts of a history and the end time they give: one computation for the
// window's end estimate and the mockup's end time, so the two cannot drift apart.

#include <QList>
#include <QStringView>
#include <optional>

namespace quillory {

// Read from the playlist section of a history text.
struct HistoryTiming {
    qint64 last_start = 0;       // the last start time
    double last_duration = 0;    // the last duration, in decimal seconds
    double average = 0;          // the mean of the durations
    qint64 average_whole = 0;    // that mean truncated to whole seconds
};

// Absent when the text has no playlist section, or it has no start times or no durations.
// Throws Failure for a duration that is no number, or a mean out of range.
std::optional<HistoryTiming> history_timing(QStringView text);

// Where the last track ends, moved by shift seconds, as a time of day: extra tracks added
// after the last one each last the average, so the end is (extra + 1) average durations
// after the last start; without extra tracks the last one keeps its own length, truncated
// to whole seconds. Throws Failure when that length is out of range.
qint64 end_time(const HistoryTiming& timing, qint64 extra, qint64 shift);

}  // namespace quillory
