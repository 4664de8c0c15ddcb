/*
 * Turns a history's text into a list of plays with start, label and average length, then answers
 * from that list when the play at a given index would start. The second step reads only the stored
 * list, so new nudges need no second parse of the text.
 */
#include "core/jobs/planned_plays.h"

#include "core/failure.h"
#include "core/history/player_view.h"
#include "core/history/time_rewrite.h"
#include "core/jobs/real_texts.h"

namespace quillory {

PlannedPlays planned_plays(const QString& text) {
    const PlayerView view = player_view_of_text(text);
    PlannedPlays planned;
    planned.plays.reserve(view.rows.size());
    QList<double> lengths;
    for (const PlayerRow& row : view.rows) {
        PlannedPlay play;
        bool ok = false;
        if (const qint64 t = row.time.toLongLong(&ok); ok) play.start = t;
        if (const double d = row.duration.toDouble(&ok); ok) lengths.append(d);
        play.type = row.type;
        play.missing = row.path && !row.file;
        const PlayerEntry* entry = view.entry_of(row);
        const QStringView title = entry ? entry->field(u"TITLE").value_or(QStringView()) : QStringView();
        const QStringView artist = entry ? entry->field(u"ARTIST").value_or(QStringView()) : QStringView();
        // An artist without a title is not used: the label then falls back to the last part of the
        // path, or to the row's key when there is no path.
        if (!title.isEmpty()) play.real = artist.isEmpty() ? title.toString() : artist.toString() + QStringLiteral(" - ") + title.toString();
        else play.real = row.path ? row.path->section(QLatin1Char('/'), -1) : row.key;
        planned.plays.append(std::move(play));
    }
    // As the mockup's added plays: a length past whole seconds keeps the default.
    if (!lengths.isEmpty()) {
        try {
            planned.average = average_duration(lengths);
        } catch (const Failure&) {  // the default stays
        }
    }
    planned.real = std::make_shared<const text::RealTextFinder>(history_real_text_finder(text));
    return planned;
}

std::optional<qint64> planned_start(const PlannedPlays& planned, qsizetype i, qint64 start_nudge, qint64 end_nudge) {
    const qsizetype count = planned.plays.size();
    if (count == 0 || i < 0) return std::nullopt;
    const auto shifted = [&](qsizetype at) -> std::optional<qint64> {
        const std::optional<qint64> t = planned.plays.at(at).start;
        if (!t) return std::nullopt;
        // Only the last listed play takes end_nudge on top of start_nudge.
        return shift_time(*t, start_nudge + (at == count - 1 ? end_nudge : 0));
    };
    if (i < count) return shifted(i);
    // Indexes past the list count on from the last play's shifted start, so they carry both
    // nudges: with 3 plays, i = 4 lies 4 - 3 + 1 = 2 averages after it. Without that start there
    // is no answer.
    const std::optional<qint64> last = shifted(count - 1);
    if (!last) return std::nullopt;
    return wrap_day(*last + wrap_day(i - count + 1) * wrap_day(planned.average));
}

}  // namespace quillory
