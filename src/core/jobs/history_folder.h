#pragma once
// The files a mockup is written with, and those of a history folder that the commands and
// the clean-up find: a mockup "mockup_*.nml", and beside it its sidecar of fake names and
// its record of links, both named after it.

#include <QString>
#include <QStringList>

namespace quillory {

struct HistoryFolderFiles {
    QStringList mockups;   // "mockup_*.nml", the extension in any case
    QStringList sidecars;  // "mockup_*.fakenames.txt"
    QStringList records;   // "mockup_*.links.json"
    QStringList unfinished;  // one of those with UNFINISHED_WRITE and more after it: a write a kill cut short
};

// What a file on its way to its name carries after that name.
inline const QString UNFINISHED_WRITE = QStringLiteral(".quillory-");
// What a link on its way out carries after its name, moved aside to be checked and removed.
inline const QString LINK_GOING = UNFINISHED_WRITE + QStringLiteral("removing-");

// Non-recursive, case-sensitive match on the names of the folder's files (but for the
// mockups' extension), full paths in the order the file system lists them; empty lists for a
// folder that cannot be read. A symbolic link is none of these: it is never the mockup's.
HistoryFolderFiles history_folder_files(const QString& folder);

// The sidecar file of a mockup: the final ".nml" of the file name (any case) becomes
// ".fakenames.txt". A name without that extension gets ".fakenames.txt" appended, so the
// sidecar never lands on the mockup itself or in another folder.
QString sidecar_path_for(const QString& mockup_path);

// The folder that holds a mockup's links when they have a folder of their own: the mockup's
// path without its final ".nml" (any case), with ".links". The path of its sidecar or record
// gives the same folder.
QString links_folder_for(const QString& mockup_path);

// The record of a mockup's links, named as its sidecar is, ending in ".links.json".
QString link_record_path_for(const QString& mockup_path);

// What a mockup's path and its sidecar's and record's paths share: the path without the
// mockup's ".nml" or the companion's ending (and an unfinished write's tail). The files of
// one mockup give the same stem.
QString mockup_stem_of(QString path);

}  // namespace quillory
