/*
 * Builds the finder anew from the history's collection and all its plays, so an edited name is
 * caught even when it shows another track's text.
 */
#include "core/jobs/names_check.h"

#include "core/history/history_reading.h"
#include "core/jobs/job_guard.h"
#include "core/jobs/real_texts.h"

namespace quillory {

void do_names_check(NamesCheckRequest request, LogQueue& log_q, DoneQueue& done_q) {
    run_job(log_q, done_q, [&](const LogFn&) -> JobResult {
        const QString text = read_history_file(request.nml_path);
        return RealNamesFound{real_text_lines(request.names, history_real_text_finder(text))};
    });
}

}  // namespace quillory
