#pragma once
// The files of one history folder that the commands count, delete and open: a
// non-recursive, case-sensitive wildcard match on the names in that folder only.

#include <QString>
#include <QStringList>

namespace quillory::ui {

struct HistoryFolderFiles {
    QStringList histories;  // "history_*.nml"
    QStringList mockups;    // "mockup_*.nml"
    QStringList sidecars;   // "*.fakenames.txt"
};

// Full paths, in the order the file system lists them; empty lists for a folder that
// cannot be read.
HistoryFolderFiles history_folder_files(const QString& folder);

}  // namespace quillory::ui
