#pragma once
// The mockup generation job: fake links beside the real audio files, the renamed and
// re-counted playlist, the mockup file, its sidecar of fake names and its record of links.

#include "core/cancel.h"
#include "core/history/mockup_date.h"
#include "core/jobs/history_folder.h"
#include "core/jobs/job_channel.h"
#include "core/jobs/preview_job.h"
#include "core/names/name_method.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quillory {

// What goes before a new mockup is written: nothing, the earlier mockups of its history (and
// what they made), or every mockup of its folder.
enum class CleanFirst { none, this_history, every_mockup };

struct GenerateRequest {
    QString nml_path;
    NameMethod method = NameMethod::claude;
    QString custom_txt;
    int n_tracks = 35;  // at least 1
    bool post_cross = false, post_scramble = false;
    std::optional<QStringList> editor_names;
    std::optional<QString> fake_prefix;
    qint64 start_nudge_secs = 0, end_nudge_secs = 0;
    CleanFirst clean_first = CleanFirst::none;
    bool own_links_folder = false;     // the links in a folder beside the mockup, named after it
    bool leave_out_cover_art = false;  // the played entries lose their COVERARTID
    Cancel cancel{};  // stops a request to an AI service
};

// What a generation adds to a preview's choices, as the window and the command line gather it.
struct MockupChoices {
    std::optional<QStringList> editor_names;  // the names as edited after a preview
    std::optional<MockupDate> date;           // absent: the mockup keeps its source's date
    qint64 start_nudge_secs = 0, end_nudge_secs = 0;
    CleanFirst clean_first = CleanFirst::none;
    bool own_links_folder = false, leave_out_cover_art = false;
};

// The request of a generation whose names come as names would make them for a preview;
// the date becomes the prefix of the mockup's file name.
GenerateRequest generate_request(const PreviewRequest& names, const MockupChoices& mockup);

// Puts the written mockup's absolute path on done_q, or the empty result after an
// "Error: …" line.
void do_generate(GenerateRequest request, LogQueue& log_q, DoneQueue& done_q);

}  // namespace quillory
