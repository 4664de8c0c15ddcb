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
    // For each play in order: how long after the first start the latest end among it and the
    // plays before it comes (plays overlap in a mix), in whole seconds. Empty when the start
    // times and durations do not pair up play by play.
    QList<qint64> reach = {};
    qint64 first_start = 0;      // the first start time, where the reach counts from
};

// Absent when the text has no playlist section, or it has no start times or no durations.
// Throws Failure for a duration that is no number, or a mean out of range.
std::optional<HistoryTiming> history_timing(QStringView text);

// Where the last track ends, moved by shift seconds, as a time of day: extra tracks added
// after the last one each last the average, so the end is (extra + 1) average durations
// after the last start; without extra tracks the last one keeps its own length, truncated
// to whole seconds. Throws Failure when that length is out of range.
qint64 end_time(const HistoryTiming& timing, qint64 extra, qint64 shift);

// The estimated end, moved by shift seconds, of a mockup of `tracks` plays of a history of
// `count`: fewer end where the latest kept play ends; more add average plays, but never end
// before the whole history does, so the estimate never shrinks as the count grows. Without
// the plays' reach (or a count), the end of the whole history or of the added plays.
qint64 estimated_end(const HistoryTiming& timing, qint64 tracks, qint64 count, qint64 shift);

}  // namespace quillory
