/*
 * Reads a history, makes fake names for its first tracks and hands them to the editor together
 * with the planned plays. The whole job runs inside run_job, which gets either names or an empty
 * result. One finder of real texts serves twice: the stock avoids those texts, and the finished
 * names are checked against them.
 */
#include "core/jobs/preview_job.h"

#include "core/history/history_reading.h"
#include "core/jobs/job_guard.h"
#include "core/jobs/real_texts.h"
#include "core/names/name_dispatcher.h"
#include "core/names/sanitize.h"

namespace quillory {

namespace {

// The names that still show a real text of the history, while the editor can still fix them.
void warn_of_real_texts(const QStringList& names, const text::RealTextFinder& real, const LogFn& log) {
    const QStringList lines = real_text_lines(names, real);
    if (lines.isEmpty()) return;
    log(QStringLiteral("⚠ %1 names still show a real artist or title — edit them before generating").arg(lines.size()),
        LogTag::warn);
    // With 8 such names the line above says 8 and 5 are listed; the minimum keeps first() within a
    // shorter list.
    for (const QString& line : lines.first(std::min(lines.size(), SHOWN_REAL_NAMES))) log(line, LogTag::warn);
}

}  // namespace

void do_preview(PreviewRequest request, LogQueue& log_q, DoneQueue& done_q) {
    run_job(log_q, done_q, [&](const LogFn& log) -> JobResult {
        const QString text = read_history_file(request.nml_path);
        const QList<HistoryTrack> tracks = get_history_tracks(text, request.tracks);
        if (tracks.isEmpty()) {
            log(QStringLiteral("no tracks found in NML file."), LogTag::warn);
            return {};
        }
        QStringList raw_names, clean_names;
        for (const HistoryTrack& track : tracks) {
            raw_names.append(track.name);
            clean_names.append(sanitize_track_name(track.name));
        }
        // Built from all plays of the history, not just the requested tracks, so a text of a later
        // play counts as real too.
        const text::RealTextFinder real = history_real_text_finder(text);
        NameStock stock(builtin_name_list(), real);
        std::optional<QStringList> names;
        try {
            names = _generate_names(request.names, raw_names, clean_names, log, stock, request.cancel);
        } catch (const Cancelled&) {
            // The empty result leaves the editor as it was.
            log(QStringLiteral("preview cancelled — names unchanged."), LogTag::warn);
            return {};
        }
        // The dispatcher has already logged why there are no names.
        if (!names) return {};
        // A name list can be longer or shorter than the tracks: for 20 tracks, 30 names give n =
        // 20, and 12 names give n = 12 with 8 unnamed.
        const qsizetype n = std::min(names->size(), tracks.size());
        // A short list leaves plays without a name: the generation gives them fill-up names.
        const qsizetype unnamed = tracks.size() - n;
        log(QStringLiteral("\n%1 names generated").arg(n) +
                (unnamed > 0 ? QStringLiteral(" — %1 tracks get fill-up names").arg(unnamed) : QString()) +
                QStringLiteral(" — edit above then hit generate mockup"),
            LogTag::ok);
        warn_of_real_texts(names->first(n), real, log);
        return PreviewNames{names->first(n), planned_plays(text)};
    });
}

}  // namespace quillory
