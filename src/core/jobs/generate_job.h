#pragma once
// The mockup generation job: fake links beside the real audio files, the renamed and
// re-counted playlist, the mockup file and its sidecar of fake names.

#include "core/cancel.h"
#include "core/history/mockup_date.h"
#include "core/jobs/job_channel.h"
#include "core/jobs/preview_job.h"
#include "core/names/name_method.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quillory {

struct GenerateRequest {
    QString nml_path;
    NameMethod method = NameMethod::claude;
    QString custom_txt;
    int n_tracks = 35;  // at least 1
    bool post_cross = false, post_scramble = false;
    std::optional<QStringList> editor_names;
    std::optional<QString> fake_prefix;
    qint64 start_nudge_secs = 0, end_nudge_secs = 0;
    bool clean_first = false;  // the links and mockup files of earlier runs go first
    bool own_links_folder = false;     // the links in a folder beside the mockup, named after it
    bool leave_out_cover_art = false;  // the played entries lose their COVERARTID
    Cancel cancel{};  // stops a request to an AI service
};

// What a generation adds to a preview's choices, as the window and the command line gather it.
struct MockupChoices {
    std::optional<QStringList> editor_names;  // the names as edited after a preview
    std::optional<MockupDate> date;           // absent: the mockup keeps its source's date
    qint64 start_nudge_secs = 0, end_nudge_secs = 0;
    bool clean_first = false;  // the links and mockup files of earlier runs go first
    bool own_links_folder = false, leave_out_cover_art = false;
};

// The request of a generation whose names come as names would make them for a preview;
// the date becomes the prefix of the mockup's file name.
GenerateRequest generate_request(const PreviewRequest& names, const MockupChoices& mockup);

// The sidecar file of a mockup: the final ".nml" of the file name (any case) becomes
// ".fakenames.txt". A name without that extension gets ".fakenames.txt" appended, so the
// sidecar never lands on the mockup itself or in another folder.
QString sidecar_path_for(const QString& mockup_path);

// The folder that holds a mockup's links when they have a folder of their own: the mockup's
// path without its final ".nml" (any case), with ".links".
QString links_folder_for(const QString& mockup_path);

// Puts the written mockup's absolute path on done_q, or the empty result after an
// "Error: …" line.
void do_generate(GenerateRequest request, LogQueue& log_q, DoneQueue& done_q);

}  // namespace quillory
