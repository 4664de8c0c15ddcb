#pragma once
// Before a generation writes the names edited after a preview: the preview's look-up of the
// history's real texts, run again over the names as they are now.

#include "core/jobs/job_channel.h"

#include <QString>
#include <QStringList>

namespace quillory {

struct NamesCheckRequest {
    QString nml_path;
    QStringList names;
};

// Reads the history (so on a worker: the window waits for no disk) and puts RealNamesFound
// on done_q, or the empty result after "Error: …" when the history cannot be read.
void do_names_check(NamesCheckRequest request, LogQueue& log_q, DoneQueue& done_q);

}  // namespace quillory
