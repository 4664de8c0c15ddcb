#pragma once
// Removing what mockups leave behind: the fake links in the music directories that
// history files reference, and the mockup and sidecar files of a history folder.

#include "core/jobs/job_channel.h"

#include <QString>
#include <QStringList>

namespace quillory {

// Every symbolic link (dangling ones included) in the music directories of one
// history file, directories in the order their tracks are met. Never throws: any
// failure gives an empty list.
QStringList find_all_symlinks_in_nml_dirs(const QString& nml_path);

// Removes each path that is a symbolic link; a path that fails is passed over.
// Returns how many were removed. Never throws.
int remove_symlinks(const QStringList& paths);

// The deep clean-up's two scans, shared with the command line's dry run so that it reports
// exactly what the job would remove. Never throw.
// The existing music directories of the history files, in ascending order of the path
// text; a history file that cannot be read adds none.
QStringList music_directories(const QStringList& nml_files);
// The symbolic links in the directories, directory by directory, each in the order the
// file system lists it; a directory that cannot be listed is passed over.
QStringList symlinks_in_directories(const QStringList& dirs);

// The deep clean-up job: puts "cleanup_ok" or the empty result on done_q.
void do_deep_cleanup(QString history_folder, LogQueue& log_q, DoneQueue& done_q);

}  // namespace quillory
