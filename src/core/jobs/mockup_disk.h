#pragma once
// The steps by which a mockup changes the disk, each done so that nothing of the user's is
// written through, replaced or removed: the History folder's lock, files written beside
// (never through a link), links made, links removed without a window between the check and
// the removal. Every step passes one seam, through which a test makes it fail or stops the
// job right before it.

#include "core/result.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace quillory {

// A file's path and the text it is to hold.
struct TextFile {
    QString path;
    QString text;
};

enum class DiskStep { write_file, make_folder, make_link, remove_link, remove_file, remove_folder };

// Called before every step with the path it changes; a non-zero errno makes the step fail
// with it, as a folder that refuses would. Empty: every step goes ahead. Tests set it while
// no job runs.
using DiskSeam = std::function<int(DiskStep, const QString& path)>;
void set_disk_seam(DiskSeam seam);

// The advisory lock of a History folder (flock on the folder), held by a generation or
// clean-up from its start to its end: two jobs on one folder, in one process or two, would
// each take the other's record for the user's. Released when it goes, or when the process
// ends however it ends.
class FolderLock {
public:
    // nullopt when another job holds it; throws Failure when the lock file cannot be opened.
    static std::optional<FolderLock> take(const QString& history_folder);
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&&) = delete;
    FolderLock(const FolderLock&) = delete;
    ~FolderLock();

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

inline const QString FOLDER_LOCKED = QStringLiteral("another Quillory job is working in this History folder");

// Why a mockup's file cannot go at the path: it holds a symbolic link or anything but a
// regular file. Fine when the path is free or holds a regular file.
Result<void> refused_file_path(const QString& path);

// Writes each text as UTF-8 beside its path and then moves it there, in the order given,
// each file synced and then its folder: whole files or none, and never through a link (a
// link put at a path meanwhile is replaced, its target untouched). Before anything is
// moved, every path is checked again with refused_file_path. Throws Failure naming the path.
void write_files_beside(const QList<TextFile>& files);

// A folder of the given path; throws Failure with the reason.
void make_folder(const QString& path);

// A symbolic link at `link` to `target`, or the reason it cannot be made.
Result<void> make_link(const QString& target, const QString& link);

struct LinkRemoval {
    enum Outcome { removed, changed, failed } outcome = failed;
    QString reason;  // for failed, and for changed when what was there could not go back
};

// Removes the link only while it is a symbolic link to `target`: it is first moved to a
// private name in its folder (replacing nothing), checked there, and removed; anything else
// found there is moved back. `changed`: the path no longer held that link.
LinkRemoval remove_link(const QString& link, const QString& target);

// Removes a regular file (never a link); throws Failure with the reason.
void remove_file(const QString& path);

// rmdir: false with errno set when the folder stays.
bool remove_empty_folder(const QString& path);

}  // namespace quillory
