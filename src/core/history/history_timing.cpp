/*
 * Reduces a history's playlist section to its last start, last duration and mean duration, from
 * which end_time works out when the set ends.
 */
#include "core/history/history_timing.h"

#include "core/history/history_reading.h"
#include "core/history/time_rewrite.h"

namespace quillory {

std::optional<HistoryTiming> history_timing(QStringView text) {
    const std::optional<TextSpan> section = playlist_section(text);
    if (!section) return std::nullopt;
    const QStringView playlist = text.mid(section->start, section->size());
    const QList<qint64> starts = start_times(playlist);
    const QList<double> lengths = durations(playlist);
    // Neither list may be empty below: last() needs an element, and the mean divides by the count.
    if (starts.isEmpty() || lengths.isEmpty()) return std::nullopt;
    HistoryTiming timing;
    timing.last_start = starts.last();
    timing.last_duration = lengths.last();
    double sum = 0;
    for (const double d : lengths) sum += d;
    timing.average = sum / double(lengths.size());
    timing.average_whole = whole_seconds(timing.average);
    return timing;
}

qint64 end_time(const HistoryTiming& timing, qint64 extra, qint64 shift) {
    // Every term is taken modulo a day first: the same time of day, and no overflow.
    const qint64 last = extra > 0 ? wrap_day(extra + 1) * wrap_day(timing.average_whole)
                                  : whole_seconds(timing.last_duration);
    return wrap_day(wrap_day(timing.last_start) + wrap_day(shift) + wrap_day(last));
}

}  // namespace quillory
