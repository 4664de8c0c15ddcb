#pragma once
// The preview job: fake names for the first tracks of a history file, no file touched.

#include "core/cancel.h"
#include "core/jobs/job_channel.h"
#include "core/names/name_method.h"

#include <QString>

namespace quillory {

struct PreviewRequest {
    QString nml_path;
    NameMethod method = NameMethod::claude;
    QString custom_txt;
    int n_tracks = 35;
    bool post_cross = false, post_scramble = false;
    Cancel cancel{};  // stops a request to an AI service
};

// Puts log lines, then one result on done_q: the names, or the empty result.
void do_preview(PreviewRequest request, LogQueue& log_q, DoneQueue& done_q);

}  // namespace quillory
