#pragma once
// Removing what mockups leave behind: the fake links in the music directories that
// history files reference, and the mockup and sidecar files of a history folder.

#include "core/jobs/job_channel.h"

#include <QString>
#include <QStringList>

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

// What the deep clean-up of a history folder would scan and remove, found without changing
// anything; the job, the window's question and the command line's dry run all use it, so
// they agree. Never throws.
struct CleanupScan {
    QStringList histories;  // "history_*.nml", then "mockup_*.nml"
    QStringList dirs;       // their existing music directories, in ascending order of the path text
    SymlinkScan symlinks;   // directory by directory, each in the order the file system lists it
};
CleanupScan scan_for_cleanup(const QString& history_folder);

// The counts of the clean-up's question, from the same scan; the music folders are not
// scanned when the folder holds no history. Never throws.
CleanupPlan plan_cleanup(const QString& history_folder);

// The question's scan as a job, so that slow disks keep no window waiting: puts the
// CleanupPlan on done_q.
void do_cleanup_plan(QString history_folder, LogQueue& log_q, DoneQueue& done_q);

// The deep clean-up job: puts CleanupDone or the empty result on done_q.
void do_deep_cleanup(QString history_folder, LogQueue& log_q, DoneQueue& done_q);

}  // namespace quillory
