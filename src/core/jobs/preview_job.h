#pragma once
// The preview job: fake names for the first tracks of a history file, no file touched.

#include "core/cancel.h"
#include "core/jobs/job_channel.h"
#include "core/choices/choices.h"

#include <QString>

namespace quillory {

struct PreviewRequest {
    QString nml_path;
    NameChoice names;
    int tracks = DEFAULT_TRACKS;  // the names of the first tracks, as the mockup would play them
    Cancel cancel{};  // stops a request to an AI service
};

// Puts log lines, then one result on done_q: the names, or the empty result.
void do_preview(PreviewRequest request, LogQueue& log_q, DoneQueue& done_q);

}  // namespace quillory
