#include "core/jobs/mockup_disk.h"

#include "core/failure.h"
#include "core/jobs/folder_listing.h"
#include "core/jobs/history_folder.h"
#include "core/support/write_all.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quillory {

namespace {

DiskSeam& seam() {
    static DiskSeam hook;
    return hook;
}

// The seam's say on a step: 0 to go ahead, else errno is set to its refusal.
bool refused(DiskStep step, const QString& path) {
    const int refusal = seam() ? seam()(step, path) : 0;
    if (refusal != 0) errno = refusal;
    return refusal != 0;
}

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// A name in the path's folder that nothing else is likely to carry, for a file on its way in
// or a link on its way out.
QByteArray private_name(const QByteArray& path, const QByteArray& kind) {
    const quint64 r = QRandomGenerator::global()->generate64();
    return path + kind + QByteArray::number(r, 36);
}

// Moves `from` to `to` only when nothing is at `to`.
int rename_exclusive(const QByteArray& from, const QByteArray& to) {
#ifdef __APPLE__
    return ::renamex_np(from.constData(), to.constData(), RENAME_EXCL);
#else
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
#endif
}

// A rename reaches the disk only with its folder.
void sync_folder(const QString& folder) {
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A file written beside its final path, removed again unless it was moved there.
struct Incoming {
    QByteArray temp, path;
    bool placed = false;
    Incoming(QByteArray t, QByteArray p) : temp(std::move(t)), path(std::move(p)) {}
    Incoming(Incoming&& o) noexcept : temp(std::move(o.temp)), path(std::move(o.path)), placed(std::exchange(o.placed, true)) {}
    Incoming(const Incoming&) = delete;
    ~Incoming() {
        if (!placed) ::unlink(temp.constData());
    }
};

Failure write_failure(const QString& path, const QString& why = system_error()) {
    return Failure(QStringLiteral("cannot write %1: %2").arg(path, why));
}

Incoming written_beside(const TextFile& file) {
    const QByteArray path = encoded(file.path);
    for (;;) {
        QByteArray temp = private_name(path, encoded(UNFINISHED_WRITE));
        // O_EXCL: never a file that is there already, and never through a link.
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) throw write_failure(file.path);
        Incoming incoming(std::move(temp), path);
        Result<void> written = write_all(fd, file.text.toUtf8());
        if (written && ::fsync(fd) != 0) written = Reason{system_error()};
        ::close(fd);
        if (!written) throw write_failure(file.path, written.reason());
        return incoming;
    }
}

}  // namespace

void set_disk_seam(DiskSeam hook) { seam() = std::move(hook); }

std::optional<FolderLock> FolderLock::take(const QString& history_folder) {
    // The folder itself carries the lock: a lock file would stay behind after every job, and
    // a clean-up could never give the folder back as it was.
    const int fd = ::open(encoded(history_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const auto failure = [&] {
        return Failure(QStringLiteral("cannot lock the History folder %1: %2").arg(history_folder, system_error()));
    };
    if (fd < 0) throw failure();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK) return std::nullopt;
        errno = why;
        throw failure();
    }
    return FolderLock(fd);
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

Result<void> refused_file_path(const QString& path) {
    struct stat st {};
    if (::lstat(encoded(path).constData(), &st) != 0) return {};
    if (S_ISLNK(st.st_mode)) return Reason{path + QStringLiteral(" is a symbolic link")};
    if (!S_ISREG(st.st_mode)) return Reason{path + QStringLiteral(" is not a regular file")};
    return {};
}

void write_files_beside(const QList<TextFile>& files) {
    std::vector<Incoming> incoming;
    incoming.reserve(static_cast<size_t>(files.size()));
    for (const TextFile& file : files) incoming.push_back(written_beside(file));
    for (const TextFile& file : files)
        if (const Result<void> free = refused_file_path(file.path); !free) throw Failure(free.reason() + QStringLiteral(" — not written"));
    for (qsizetype i = 0; i < files.size(); ++i) {
        Incoming& file = incoming[static_cast<size_t>(i)];
        // rename replaces the entry, a link itself and not its target.
        if (refused(DiskStep::write_file, files.at(i).path) || ::rename(file.temp.constData(), file.path.constData()) != 0)
            throw write_failure(files.at(i).path);
        file.placed = true;
    }
    if (!files.isEmpty()) sync_folder(QFileInfo(files.first().path).path());
}

void make_folder(const QString& path) {
    if (refused(DiskStep::make_folder, path) || ::mkdir(encoded(path).constData(), 0755) != 0)
        throw Failure(QStringLiteral("cannot create the links folder %1: %2").arg(path, system_error()));
}

Result<void> make_link(const QString& target, const QString& link) {
    if (refused(DiskStep::make_link, link) || ::symlink(encoded(target).constData(), encoded(link).constData()) != 0)
        return Reason{QStringLiteral("cannot create the link: ") + system_error()};
    return {};
}

LinkRemoval remove_link(const QString& link, const QString& target) {
    if (refused(DiskStep::remove_link, link)) return {LinkRemoval::failed, system_error()};
    const QByteArray path = encoded(link);
    const QByteArray aside = private_name(path, encoded(LINK_GOING));
    if (rename_exclusive(path, aside) != 0) {
        if (errno == ENOENT) return {LinkRemoval::changed, {}};
        return {LinkRemoval::failed, system_error()};
    }
    // Only this name leads to what was moved: whatever it is, nobody changes it now. A
    // relative target counts from the same folder under either name.
    const QString aside_path = QFile::decodeName(aside);
    const bool ours = link_target_of(aside_path) == std::optional<QString>(target);
    if (ours && ::unlink(aside.constData()) == 0) return {LinkRemoval::removed, {}};
    const QString why = ours ? system_error() : QString();
    if (rename_exclusive(aside, path) != 0)
        return {ours ? LinkRemoval::failed : LinkRemoval::changed,
                QStringLiteral("left as %1: %2").arg(QFileInfo(aside_path).fileName(), system_error())};
    return {ours ? LinkRemoval::failed : LinkRemoval::changed, why};
}

void remove_file(const QString& path) {
    if (const Result<void> free = refused_file_path(path); !free) throw Failure(QStringLiteral("cannot delete ") + free.reason());
    if (refused(DiskStep::remove_file, path) || ::unlink(encoded(path).constData()) != 0)
        throw Failure(QStringLiteral("cannot delete %1: %2").arg(path, system_error()));
}

bool remove_empty_folder(const QString& path) {
    return !refused(DiskStep::remove_folder, path) && ::rmdir(encoded(path).constData()) == 0;
}

}  // namespace quillory
