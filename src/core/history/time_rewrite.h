#pragma once
// Moving a history in time: start and end nudges, the shutdown offset, the mockup's end
// time and its base name. Every time is a time of day in whole seconds.

#include "core/log.h"
#include "core/result.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace quillory {

// Never-negative remainder by 86400.
qint64 wrap_day(qint64 seconds);
qint64 shift_time(qint64 t, qint64 nudge);

// A number of seconds truncated toward zero. Throws Failure when it is not finite or out of range.
qint64 whole_seconds(double seconds);
// Mean of non-empty durations, truncated. Throws Failure.
qint64 average_duration(const QList<double>& durations);

// How long after the end of the last track the history was written. Throws Failure.
qint64 shutdown_offset(const QString& source_text, const QString& source_base_name);
QString shift_start_times(const QString& text, qint64 start_nudge, qint64 end_nudge, const LogFn& log);
QString mockup_end_time(const QString& shifted_text, const QString& fake_prefix, int requested, int actual,
                        qint64 shutdown_offset, const LogFn& log);
QString mockup_base_name(const QString& source_base_name, const std::optional<QString>& fake_prefix);

// The plays' dates moved to the date of the fake prefix's history stamp: each STARTDATE
// (year × 65536 + month × 256 + day) becomes that date plus its own distance in days from
// the first play's, so a play after midnight stays a day later; a value that is no date
// becomes that date. Without a prefix, or one whose stamp holds no date, the text stays.
QString set_play_dates(const QString& text, const std::optional<QString>& fake_prefix);

// The date of a play's packed STARTDATE (year × 65536 + month × 256 + day); invalid when it
// is no date.
QDate unpacked_date(qint64 packed);

// A play's packed STARTDATE (year × 65536 + month × 256 + day) days later; a value that is no
// date stays as it is.
QString days_after(const QString& packed_date, qint64 days);

// An end nudge that can be made; the reason of one that would start the last play of the
// text's playlist before the play before it (dates counted).
Result<void> check_end_nudge(QStringView text, qint64 end_nudge);

// What a chosen date does to a history whose file name holds no history stamp, said where the
// date is chosen; empty when the name holds one.
QString date_without_stamp_note(const QString& source_base_name);

// The fake prefix for a mockup dated year/month/day (texts as typed): "history_" + year + "y" +
// month + "m" + day + "d_" + the time part of the source's own history stamp, or "00h00m00s"
// without one. Absent when any of the three is empty.
std::optional<QString> fake_prefix(const QString& year, const QString& month, const QString& day,
                                   const QString& source_base_name);

}  // namespace quillory
