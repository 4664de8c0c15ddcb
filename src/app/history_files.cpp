/*
 * Matches one folder's file names against three wildcards and returns each group as paths.
 */
#include "app/history_files.h"

#include <QDir>

namespace quillory::ui {

HistoryFolderFiles history_folder_files(const QString& folder) {
    const QDir dir(folder);
    const auto matching = [&dir](const QString& pattern) {
        QStringList paths;
        // entryList gives bare names, so filePath puts the folder in front of each one.
        for (const QString& name : dir.entryList({pattern}, QDir::Files | QDir::CaseSensitive, QDir::Unsorted))
            paths.append(dir.filePath(name));
        return paths;
    };
    return {matching(QStringLiteral("history_*.nml")), matching(QStringLiteral("mockup_*.nml")),
            matching(QStringLiteral("*.fakenames.txt"))};
}

}  // namespace quillory::ui
