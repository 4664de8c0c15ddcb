/*
 * Estimates the time of day, in seconds, at which a history's plays end. The playlist section is
 * boiled down once to its starts, lengths and average; the estimates then work from those numbers
 * alone, for a wanted number of tracks and a shift of the clock. Where starts and lengths cannot
 * be paired, they go by the last play.
 */
#include "core/history/history_timing.h"

#include "core/failure.h"

#include "core/history/history_reading.h"
#include "core/history/time_rewrite.h"

#include <algorithm>

namespace quillory {

std::optional<HistoryTiming> history_timing(QStringView text) {
    const std::optional<TextSpan> section = playlist_section(text);
    if (!section) return std::nullopt;
    const QStringView playlist = text.mid(section->start, section->size());
    const QList<qint64> starts = start_times(playlist);
    const QList<double> lengths = durations(playlist);
    if (starts.isEmpty() || lengths.isEmpty()) return std::nullopt;
    HistoryTiming timing;
    timing.last_start = starts.last();
    timing.last_duration = lengths.last();
    double sum = 0;
    for (const double d : lengths) sum += d;
    timing.average = sum / double(lengths.size());
    timing.average_whole = whole_seconds(timing.average);
    timing.first_start = starts.first();
    // Only equal counts let start i and length i belong together; otherwise reach stays empty.
    if (starts.size() == lengths.size()) {
        timing.reach.reserve(starts.size());
        qint64 latest = 0;
        try {
            for (qsizetype i = 0; i < starts.size(); ++i) {
                // A start before the first one is on the next day.
                latest = std::max(latest, wrap_day(starts.at(i) - starts.first()) + whole_seconds(lengths.at(i)));
                // Entry i is the furthest end among plays 0 to i, counted from the first start.
                // Starts 86000 and 200 with lengths 300 and 240 give 300, then 600 + 240 = 840.
                timing.reach.append(latest);
            }
        } catch (const Failure&) {
            timing.reach.clear();  // a length past whole seconds: the estimate goes by the last play
        }
    }
    return timing;
}

qint64 end_time(const HistoryTiming& timing, qint64 extra, qint64 shift) {
    // Every term is taken modulo a day first: the same time of day, and no overflow.
    const qint64 last = extra > 0 ? wrap_day(extra + 1) * wrap_day(timing.average_whole)
                                  : whole_seconds(timing.last_duration);
    return wrap_day(wrap_day(timing.last_start) + wrap_day(shift) + wrap_day(last));
}

qint64 estimated_end(const HistoryTiming& timing, qint64 tracks, qint64 count, qint64 shift) {
    // A count of zero means no extra tracks.
    const qint64 extra = count != 0 ? std::max<qint64>(0, tracks - count) : 0;
    if (timing.reach.isEmpty() || timing.reach.size() != count || tracks < 1) return end_time(timing, extra, shift);
    const qint64 first = timing.first_start;
    // tracks is at least 1 here and reach holds count entries, so the index fits: 3 tracks of 10
    // read entry 2.
    qint64 length = timing.reach.at(std::min(tracks, count) - 1);
    if (extra > 0) length = std::max(length, wrap_day(timing.last_start - first) + wrap_day(extra + 1) * timing.average_whole);
    return wrap_day(wrap_day(first) + wrap_day(shift) + wrap_day(length));
}

}  // namespace quillory

