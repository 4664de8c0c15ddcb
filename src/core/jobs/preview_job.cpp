#include "core/jobs/preview_job.h"

#include "core/history/history_reading.h"
#include "core/jobs/job_guard.h"
#include "core/names/name_dispatcher.h"
#include "core/names/sanitize.h"

namespace quillory {

void do_preview(PreviewRequest request, LogQueue& log_q, DoneQueue& done_q) {
    run_job(log_q, done_q, [&](const LogFn& log) -> JobResult {
        const QList<HistoryTrack> tracks = get_history_tracks(read_history_file(request.nml_path), request.n_tracks);
        if (tracks.isEmpty()) {
            log(QStringLiteral("no tracks found in NML file."), LogTag::warn);
            return {};
        }
        QStringList raw_names, clean_names;
        for (const HistoryTrack& track : tracks) {
            raw_names.append(track.name);
            clean_names.append(sanitize_track_name(track.name));
        }
        const std::optional<QStringList> names =
            _generate_names(request.method, request.custom_txt, raw_names, clean_names, request.post_cross,
                            request.post_scramble, log, request.cancel);
        if (!names) return {};
        const qsizetype n = std::min(names->size(), tracks.size());
        log(QStringLiteral("\n%1 names generated — edit below then hit generate mockup").arg(n), LogTag::ok);
        return names->first(n);
    });
}

}  // namespace quillory
