#pragma once
// The files of one history folder that the commands and the clean-up count, scan and
// delete, and the clean-up before a new mockup that the window and the command line share.

#include "core/log.h"

#include <QString>
#include <QStringList>

namespace quillory {

struct HistoryFolderFiles {
    QStringList histories;  // "history_*.nml"
    QStringList mockups;    // "mockup_*.nml"
    QStringList sidecars;   // "*.fakenames.txt"
};

// Non-recursive, case-sensitive wildcard match on the names of the folder's files, full
// paths in the order the file system lists them; empty lists for a folder that cannot be read.
HistoryFolderFiles history_folder_files(const QString& folder);

// Before a new mockup: removes the symbolic links in the history's music directories, then
// deletes the folder's mockup and sidecar files, logging as it goes. Throws Failure naming
// the first file that cannot be deleted; what was removed before stays removed.
void clean_before_generate(const QString& nml_path, const LogFn& log);

}  // namespace quillory
