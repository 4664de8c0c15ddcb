#include "core/jobs/history_folder.h"

#include "core/failure.h"
#include "core/jobs/cleanup_job.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillory {

HistoryFolderFiles history_folder_files(const QString& folder) {
    const QDir dir(folder);
    const auto matching = [&dir](const QString& pattern) {
        QStringList paths;
        for (const QString& name : dir.entryList({pattern}, QDir::Files | QDir::CaseSensitive, QDir::Unsorted))
            paths.append(dir.filePath(name));
        return paths;
    };
    return {matching(QStringLiteral("history_*.nml")), matching(QStringLiteral("mockup_*.nml")),
            matching(QStringLiteral("*.fakenames.txt"))};
}

void clean_before_generate(const QString& nml_path, const LogFn& log) {
    log(QStringLiteral("scanning for existing symlinks…"), LogTag::section);
    const QStringList links = find_all_symlinks_in_nml_dirs(nml_path);
    if (links.isEmpty()) {
        log(QStringLiteral("no symlinks found."), LogTag::ok);
    } else if (const int removed = remove_symlinks(links); removed == links.size()) {
        log(QStringLiteral("✓ removed %1 symlink(s) from music folders.").arg(removed), LogTag::ok);
    } else {
        // A folder that refuses (a read-only volume) keeps its links: no tick for that.
        log(QStringLiteral("⚠ removed %1 of %2 symlink(s) from music folders; the others could not be removed.")
                .arg(removed)
                .arg(links.size()),
            LogTag::warn);
    }

    const HistoryFolderFiles files = history_folder_files(QFileInfo(nml_path).absolutePath());
    for (const QString& path : files.mockups + files.sidecars) {
        QFile file(path);
        if (file.exists() && !file.remove())
            throw Failure(QStringLiteral("could not delete %1: %2").arg(path, file.errorString()));
    }
}

}  // namespace quillory
