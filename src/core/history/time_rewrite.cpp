/*
 * Rewrites times and dates inside a history's text and in its name. Times are seconds of a day and
 * go through wrap_day, so they wrap at midnight instead of running over; dates are packed numbers
 * that are unpacked to a QDate before any arithmetic. The rewriting functions find spans in the
 * original text, copy what lies between them and put new values in their place, so offsets stay
 * valid while the output grows. mockup_end_time expects text whose start times are already
 * shifted, and check_end_nudge judges a nudge without changing anything.
 */
#include "core/history/time_rewrite.h"

#include "core/failure.h"
#include "core/history/history_reading.h"
#include "core/history/history_timing.h"

#include <QDate>
#include <cmath>

namespace quillory {

namespace {

constexpr qint64 DAY = 86400;

QString nudge_line(const QString& label, qint64 nudge) {
    // A negative number carries its own minus.
    return label + (nudge >= 0 ? QStringLiteral("+") : QString()) + QString::number(nudge / 60) + QStringLiteral("min");
}

// Expects a time already within one day: 3725 gives 01h02m05s.
QString clock_text(qint64 t) {
    return QString::asprintf("%02lldh%02lldm%02llds", t / 3600, t / 60 % 60, t % 60);
}

// Traktor packs a play's date into one number.
constexpr QStringView START_DATE = u"STARTDATE=\"";

// Month and day take one byte each below the year, so 15 March 2024 is 2024 × 65536 + 3 × 256 + 15
// = 132645647.
qint64 packed_date(const QDate& date) { return qint64(date.year()) * 65536 + date.month() * 256 + date.day(); }

// Where the ASCII digits of each STARTDATE value stand, in order of appearance.
QList<TextSpan> start_date_spans(QStringView text) {
    // A value that is empty, longer than ten digits or not closed by a quote right after its
    // digits gets no span, so set_play_dates leaves it as written.
    QList<TextSpan> spans;
    for (qsizetype at = text.indexOf(START_DATE); at >= 0; at = text.indexOf(START_DATE, at + 1)) {
        const qsizetype start = at + START_DATE.size();
        qsizetype end = start;
        while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') ++end;
        // Ten digits hold every date there is; more would overflow the number.
        if (end > start && end - start <= 10 && end < text.size() && text[end] == u'"') spans.append({start, end});
    }
    return spans;
}

}  // namespace

// Undoes packed_date by taking the bytes apart. Numbers whose parts form no calendar date, such as
// month 0, give an invalid QDate, which callers test for.
QDate unpacked_date(qint64 packed) { return QDate(int(packed >> 16), int(packed >> 8 & 0xFF), int(packed & 0xFF)); }

// In C++ the remainder keeps the sign of the left operand, so a day is added before the second
// remainder: -60 becomes 86340, one minute before midnight.
qint64 wrap_day(qint64 seconds) { return (seconds % DAY + DAY) % DAY; }

// Wrapping each term first keeps the sum far from overflow and gives the same remainder.
qint64 shift_time(qint64 t, qint64 nudge) { return wrap_day(wrap_day(t) + wrap_day(nudge)); }

qint64 whole_seconds(double seconds) {
    // The limit lies just under 2^63, about 9.22e18. Converting a double beyond the range of
    // qint64 is undefined, so the test must come before the cast.
    if (!std::isfinite(seconds) || std::fabs(seconds) >= 9.2e18)
        throw Failure(QStringLiteral("time value %1 is out of range").arg(seconds));
    return qint64(seconds);
}

qint64 average_duration(const QList<double>& durations) {
    // An empty list would divide 0 by 0, and whole_seconds then throws because the result is not
    // finite.
    double sum = 0;
    for (const double d : durations) sum += d;
    return whole_seconds(sum / double(durations.size()));
}

// Wrapping covers a history written after midnight: an end at 86100 and a stamp at 600 differ by
// -85500, which becomes 900 seconds. A name without a stamp or a text without timing counts as no
// offset.
qint64 shutdown_offset(const QString& source_text, const QString& source_base_name) {
    const std::optional<HistoryStamp> stamp = history_stamp(source_base_name);
    if (!stamp) return 0;
    const std::optional<HistoryTiming> timing = history_timing(source_text);
    if (!timing) return 0;
    // Where the source's last track ends: the mockup's end without extra tracks or shift.
    return wrap_day(stamp->time_of_day() - end_time(*timing, 0, 0));
}

QString shift_start_times(const QString& text, qint64 start_nudge, qint64 end_nudge, const LogFn& log) {
    if (start_nudge == 0 && end_nudge == 0) return text;
    const QList<TextSpan> spans = start_time_spans(text);
    if (spans.isEmpty()) return text;
    // Times and spans are paired by index, so both must be read from the same unchanged text.
    const QList<qint64> old_times = start_times(text);
    QString out;
    out.reserve(text.size() + spans.size() * 6);
    qsizetype cursor = 0;
    for (qsizetype i = 0; i < spans.size(); ++i) {
        qint64 t = shift_time(old_times[i], start_nudge);
        // The last start time takes both nudges. At 86000, a start nudge of 600 gives 200, and an
        // end nudge of -300 then gives 86300.
        if (i == spans.size() - 1) t = shift_time(t, end_nudge);
        out += QStringView(text).mid(cursor, spans[i].start - cursor);
        out += QString::number(t);
        cursor = spans[i].end;
    }
    out += QStringView(text).mid(cursor);
    if (start_nudge != 0) log(nudge_line(QStringLiteral("Start nudge: "), start_nudge), LogTag::ok);
    if (end_nudge != 0) log(nudge_line(QStringLiteral("End nudge: "), end_nudge), LogTag::ok);
    return out;
}

QString mockup_end_time(const QString& shifted_text, const QString& fake_prefix, int requested, int actual,
                        qint64 shutdown_offset, const LogFn& log) {
    try {
        const std::optional<HistoryTiming> timing = history_timing(shifted_text);
        if (!timing) return fake_prefix;
        // More tracks present than requested counts as no extra tracks, not as a negative number.
        const qint64 extra = std::max<qint64>(qint64(requested) - actual, 0);
        const qint64 end = end_time(*timing, extra, shutdown_offset);
        QString out;
        qsizetype cursor = 0;
        for (const HistoryStamp& stamp : history_stamps(fake_prefix, Qt::CaseSensitive)) {
            const qsizetype stamp_end = stamp.start + stamp.length;
            // The time part closes the stamp: its digits plus the three letters h, m and s.
            // Counting back from the stamp's end leaves the date before it untouched.
            const qsizetype time_start = stamp_end - (stamp.hour.size() + stamp.minute.size() + stamp.second.size() + 3);
            out += QStringView(fake_prefix).mid(cursor, time_start - cursor);
            out += clock_text(end);
            cursor = stamp_end;
        }
        out += QStringView(fake_prefix).mid(cursor);
        return out;
    } catch (const std::exception& e) {
        // A failure here costs only the computed time: the partial output is dropped and the
        // prefix is returned as it came.
        log(QStringLiteral("end time calc error: ") + describe(e), LogTag::warn);
        return fake_prefix;
    }
}

QString mockup_base_name(const QString& source_base_name, const std::optional<QString>& fake_prefix) {
    if (!fake_prefix) return source_base_name;
    QString out;
    qsizetype cursor = 0;
    // Text around a stamp is kept. A name without a stamp comes back unchanged even when there is
    // a prefix.
    for (const HistoryStamp& stamp : history_stamps(source_base_name, Qt::CaseInsensitive)) {
        out += QStringView(source_base_name).mid(cursor, stamp.start - cursor);
        out += *fake_prefix;
        cursor = stamp.start + stamp.length;
    }
    out += QStringView(source_base_name).mid(cursor);
    return out;
}

QString set_play_dates(const QString& text, const std::optional<QString>& fake_prefix) {
    if (!fake_prefix) return text;
    const QList<HistoryStamp> stamps = history_stamps(*fake_prefix, Qt::CaseInsensitive);
    if (stamps.isEmpty()) return text;
    const QDate chosen(stamps.first().year.toInt(), stamps.first().month.toInt(), stamps.first().day.toInt());
    const QList<TextSpan> spans = start_date_spans(text);
    if (!chosen.isValid() || spans.isEmpty()) return text;
    const auto date_at = [&text](const TextSpan& span) {
        return unpacked_date(QStringView(text).mid(span.start, span.size()).toLongLong());
    };
    const QDate first = date_at(spans.first());
    QString out;
    out.reserve(text.size());
    qsizetype cursor = 0;
    for (const TextSpan& span : spans) {
        const QDate played = date_at(span);
        // Distances are counted in calendar days, since packed numbers jump at month ends: 31
        // January and 1 February differ by 226. If the first date is invalid, every play gets the
        // chosen date.
        const qint64 offset = first.isValid() && played.isValid() ? first.daysTo(played) : 0;
        out += QStringView(text).mid(cursor, span.start - cursor);
        out += QString::number(packed_date(chosen.addDays(offset)));
        cursor = span.end;
    }
    out += QStringView(text).mid(cursor);
    return out;
}

QString days_after(const QString& packed_text, qint64 days) {
    bool ok = false;
    const qint64 packed = packed_text.toLongLong(&ok);
    const QDate date = ok ? unpacked_date(packed) : QDate();
    if (!date.isValid() || days == 0) return packed_text;
    const QDate later = date.addDays(days);
    // Adding days can leave the range QDate holds; the original text is then kept.
    return later.isValid() ? QString::number(packed_date(later)) : packed_text;
}

Result<void> check_end_nudge(QStringView text, qint64 end_nudge) {
    if (end_nudge >= 0) return {};
    const std::optional<TextSpan> section = playlist_section(text);
    if (!section) return {};
    const QStringView playlist = text.mid(section->start, section->size());
    // These spans count from the start of the playlist section, not of the text, so they must be
    // cut from playlist.
    QList<TextSpan> plays = playlist_entries(playlist);
    plays.removeIf([&](const TextSpan& e) { return !is_play_entry(playlist.mid(e.start, e.size())); });
    if (plays.size() < 2) return {};
    // Seconds from the previous play's day: a play after midnight carries the next date.
    const auto start_of = [&](const TextSpan& e, const QDate& day) -> std::optional<qint64> {
        const QStringView entry = playlist.mid(e.start, e.size());
        const std::optional<qint64> time = first_start_time(entry);
        if (!time) return {};
        const std::optional<QString> date = start_date(entry);
        const QDate played = date ? unpacked_date(date->toLongLong()) : QDate();
        // Without a valid date on both sides, the bare times of day are compared.
        return (day.isValid() && played.isValid() ? day.daysTo(played) * DAY : 0) + *time;
    };
    const QStringView previous_entry = playlist.mid(plays.at(plays.size() - 2).start, plays.at(plays.size() - 2).size());
    const std::optional<QString> previous_date = start_date(previous_entry);
    const QDate day = previous_date ? unpacked_date(previous_date->toLongLong()) : QDate();
    const std::optional<qint64> previous = start_of(plays.at(plays.size() - 2), day);
    const std::optional<qint64> last = start_of(plays.last(), day);
    // Equal starts are allowed. With the previous play at 86100 and the last at 300 the next day,
    // counted as 86700, a nudge of -600 passes and -660 is refused.
    if (!previous || !last || *last + end_nudge >= *previous) return {};
    // Wrapped for display, since a start counted from the previous play's day can pass 86400 or
    // fall below zero.
    const auto clock = [](qint64 t) { return QString::asprintf("%02lld:%02lld", wrap_day(t) / 3600, wrap_day(t) / 60 % 60); };
    return Reason{QStringLiteral("⚠ End nudge %1min would start the last track at %2, before the one before it (%3) — nothing generated.")
                      .arg(end_nudge / 60)
                      .arg(clock(*last + end_nudge), clock(*previous))};
}

QString date_without_stamp_note(const QString& source_base_name) {
    if (history_stamp(source_base_name)) return {};
    return QStringLiteral("the file name holds no history stamp: the date changes the plays' dates only.");
}

std::optional<QString> fake_prefix(const QString& year, const QString& month, const QString& day,
                                   const QString& source_base_name) {
    // The three texts go in as typed, without padding or a calendar check; set_play_dates tests
    // the date itself.
    if (year.isEmpty() || month.isEmpty() || day.isEmpty()) return std::nullopt;
    const std::optional<HistoryStamp> stamp = history_stamp(source_base_name);
    const QString time = stamp ? stamp->hour + QLatin1Char('h') + stamp->minute + QLatin1Char('m') + stamp->second +
                                     QLatin1Char('s')
                               : QStringLiteral("00h00m00s");
    return QStringLiteral("history_") + year + QLatin1Char('y') + month + QLatin1Char('m') + day +
           QStringLiteral("d_") + time;
}

}  // namespace quillory
