#pragma once
// The mockup generation job: fake links beside the real audio files, the renamed and
// re-counted playlist, the mockup file, its sidecar of fake names and its record of links.

#include "core/cancel.h"
#include "core/jobs/history_folder.h"
#include "core/jobs/job_channel.h"
#include "core/choices/choices.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quillory {

struct GenerateRequest {
    QString nml_path;
    NameChoice names;
    MockupOptions mockup;
    std::optional<QStringList> edited_names;  // the names as edited after a preview, instead of the method's
    Cancel cancel{};  // stops a request to an AI service
};

// The prefix of the mockup's file name and play dates: its date with the source's time of
// day; absent without a date.
std::optional<QString> fake_prefix_of(const GenerateRequest& request);

// Puts the written mockup's absolute path on done_q, or the empty result after an
// "Error: …" line.
void do_generate(GenerateRequest request, LogQueue& log_q, DoneQueue& done_q);

}  // namespace quillory
