#pragma once
// Removing what mockups leave behind: the fake links in the music directories that
// history files reference, and the mockup and sidecar files of a history folder.

#include "core/cancel.h"
#include "core/jobs/job_channel.h"

#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <memory>

namespace quillory {

// The symbolic links of scanned music directories, by whether this tool made them: a link
// whose stored target names a file in the link's own folder (an absolute path or a bare file
// name; dangling or not) is one of ours and goes; every other link is the user's and stays.
struct SymlinkScan {
    QStringList links;  // ours: removed
    QStringList kept;   // pointing to other folders: kept
};

// Our links (dangling ones included) in the music directories of one history file,
// directories in the order their tracks are met. Never throws: any failure gives an empty list.
QStringList find_all_symlinks_in_nml_dirs(const QString& nml_path);

// Removes each path that is a symbolic link; a path that fails is passed over.
// Returns how many were removed. Never throws.
int remove_symlinks(const QStringList& paths);

// How far a scan for the clean-up has come: counted by its worker, read by the window while it
// waits; copies share the counts.
class ScanProgress {
public:
    // The history files read, then the music folders listed, each of how many there are (0
    // while not known yet).
    struct Counts {
        int histories = 0, histories_total = 0, folders = 0, folders_total = 0;
    };
    Counts counts() const { return {at(0), at(1), at(2), at(3)}; }
    void histories_found(int total) const { (*counts_)[1] = total; }
    void history_read() const { ++(*counts_)[0]; }
    void folders_found(int total) const { (*counts_)[3] = total; }
    void folder_listed() const { ++(*counts_)[2]; }

private:
    int at(int i) const { return (*counts_)[i].load(); }
    std::shared_ptr<std::array<std::atomic<int>, 4>> counts_ = std::make_shared<std::array<std::atomic<int>, 4>>();
};

// What the deep clean-up of a history folder would scan and remove, found without changing
// anything; the job, the window's question and the command line's dry run all use it, so
// they agree. Never throws.
struct CleanupScan {
    QStringList histories;  // "history_*.nml", then "mockup_*.nml"
    QStringList dirs;       // their existing music directories, in ascending order of the path text
    SymlinkScan symlinks;   // directory by directory, each in the order the file system lists it
};
// Counts on progress as it goes, and stops between two files or folders once cancel is
// requested, throwing Cancelled: the only way it throws.
CleanupScan scan_for_cleanup(const QString& history_folder, const ScanProgress& progress = {},
                             const Cancel& cancel = {});

// The counts of the clean-up's question, from the same scan; the music folders are not
// scanned when the folder holds no history. Throws Cancelled as the scan does.
CleanupPlan plan_cleanup(const QString& history_folder, const ScanProgress& progress = {}, const Cancel& cancel = {});

// The question's scan as a job, so that slow disks keep no window waiting: puts the
// CleanupPlan on done_q, or, once cancelled, the empty result after a line that says so.
void do_cleanup_plan(QString history_folder, ScanProgress progress, Cancel cancel, LogQueue& log_q, DoneQueue& done_q);

// The deep clean-up job: puts CleanupDone or the empty result on done_q.
void do_deep_cleanup(QString history_folder, LogQueue& log_q, DoneQueue& done_q);

}  // namespace quillory
