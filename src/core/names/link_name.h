#pragma once
// The file name of a fake link, the one place that decides it. Music lives on the DJs' Macs,
// whose disks compare names without regard to case or to how an accent is encoded and take
// 255 UTF-16 units a name; Linux takes 255 bytes. A name that two tracks of one folder share
// on such a disk would make one play the other's file, so the rule sees names as a Mac does
// even where the disk at hand keeps them apart.

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace quillory {

// The most a file name may take, in UTF-8 bytes and in UTF-16 units.
constexpr qsizetype FILE_NAME_LIMIT = 255;

// How a Mac's disk tells two file names apart: equal keys name one file there (canonical
// decomposition and full case folding).
QString mac_name_key(const QString& file_name);

// name + " (number)" for a number above 1 + extension, the name cut so that the whole fits
// FILE_NAME_LIMIT bytes and units: at a code point, never before a combining mark, and
// without a space or point left at the cut. `name` is a safe file name.
QString link_file_name(const QString& name, const QString& extension, int number = 1);

// What a folder holds under one name before the run: a link and its target, or something
// else (a file, a folder…).
struct FolderEntry {
    QString name;
    std::optional<QString> link_target;
};

// The link names of one folder in one run. Each link gets the first of its names that no
// entry of the folder holds as a Mac compares them, unless that entry is a link to the very
// same file with exactly that name: then it is used as it is. A name given once in the run
// stays with its file.
class LinkFolder {
public:
    explicit LinkFolder(const QList<FolderEntry>& entries);

    struct Claim {
        QString file_name;
        bool exists = false;  // a link with that name to the target is there already
    };
    Claim claim(const QString& name, const QString& extension, const QString& target);

private:
    struct Slot {
        QString name;
        std::optional<QString> link_target;
    };
    QHash<QString, Slot> slots_;  // by mac_name_key
};

}  // namespace quillory
