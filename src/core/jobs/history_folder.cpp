/*
 * Sorts the files of a history folder by their endings and derives the path of each companion from
 * the mockup's. The listing and the path functions share the same three endings, so a companion
 * named here is found again there. Nothing is opened: a file is judged by its name alone.
 */
#include "core/jobs/history_folder.h"

#include <QDir>

namespace quillory {

namespace {

const QString NML = QStringLiteral(".nml");
const QString SIDECAR = QStringLiteral(".fakenames.txt");
const QString RECORD = QStringLiteral(".links.json");

QString mockup_stem(const QString& mockup_path) {
    return mockup_path.endsWith(NML, Qt::CaseInsensitive) ? mockup_path.chopped(NML.size()) : mockup_path;
}

}  // namespace

HistoryFolderFiles history_folder_files(const QString& folder) {
    const QDir dir(folder);
    HistoryFolderFiles files;
    // A mockup keeps the extension of its source, which may be in capitals.
    for (const QString& name :
         dir.entryList({QStringLiteral("mockup_*")}, QDir::Files | QDir::NoSymLinks | QDir::CaseSensitive, QDir::Unsorted)) {
        // The marker must stand inside the name with text after it: "mockup_a.nml.quillory-x1" is
        // taken apart here, while a name that ends in the marker falls through and lands in no
        // list.
        if (const qsizetype tail = name.lastIndexOf(UNFINISHED_WRITE); tail > 0 && tail + UNFINISHED_WRITE.size() < name.size()) {
            const QString written = name.left(tail);
            if (written.endsWith(SIDECAR) || written.endsWith(RECORD) || written.endsWith(NML, Qt::CaseInsensitive))
                files.unfinished.append(dir.filePath(name));
        } else if (name.endsWith(SIDECAR)) files.sidecars.append(dir.filePath(name));
        else if (name.endsWith(RECORD)) files.records.append(dir.filePath(name));
        else if (name.endsWith(NML, Qt::CaseInsensitive)) files.mockups.append(dir.filePath(name));
    }
    return files;
}

QString sidecar_path_for(const QString& mockup_path) { return mockup_stem(mockup_path) + SIDECAR; }

// Uses the wider stem, so "/h/mockup_a.NML" and "/h/mockup_a.links.json" both give
// "/h/mockup_a.links".
QString links_folder_for(const QString& mockup_path) { return mockup_stem_of(mockup_path) + QStringLiteral(".links"); }

QString link_record_path_for(const QString& mockup_path) { return mockup_stem(mockup_path) + RECORD; }

QString mockup_stem_of(QString path) {
    // A marker ahead of the last slash belongs to a folder's name; cutting there would lose the
    // file name.
    if (const qsizetype tail = path.lastIndexOf(UNFINISHED_WRITE); tail > path.lastIndexOf(QLatin1Char('/'))) path.truncate(tail);
    for (const QString& ending : {SIDECAR, RECORD})
        if (path.endsWith(ending)) return path.chopped(ending.size());
    return mockup_stem(path);
}

}  // namespace quillory
