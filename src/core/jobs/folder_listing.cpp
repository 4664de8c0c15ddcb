/*
 * Reads folders and links through std::filesystem with error codes, and turns stored link targets
 * absolute purely as text, so a link whose target is gone still yields one.
 */
#include "core/jobs/folder_listing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillory {

namespace fs = std::filesystem;

fs::path native_path(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

QString from_native(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.native())); }

std::optional<QList<FolderEntry>> list_folder(const QString& dir) {
    QList<FolderEntry> entries;
    std::error_code ec;
    fs::directory_iterator it(native_path(dir), ec);
    // Advances with increment(ec) because ++ would throw on a read error.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        FolderEntry entry{from_native(it->path().filename()), std::nullopt};
        // A separate error code, so that one unreadable link stays listed without a target and
        // does not end the loop.
        std::error_code link_ec;
        if (it->is_symlink(link_ec)) {
            const fs::path target = fs::read_symlink(it->path(), link_ec);
            if (!link_ec) entry.link_target = from_native(target);
        }
        entries.append(std::move(entry));
    }
    // An error midway drops the entries gathered so far: a partial listing must not pass for a
    // whole one.
    if (ec) return std::nullopt;
    return entries;
}

QString resolved_target(const QString& link_dir, const QString& stored) {
    if (stored.startsWith(QLatin1Char('/'))) return QDir::cleanPath(stored);
    // For example, "../b/x.mp3" stored in "/music/a" gives "/music/b/x.mp3"; links among the
    // folders are not followed.
    return QDir::cleanPath(QFileInfo(link_dir).absoluteFilePath() + QLatin1Char('/') + stored);
}

std::optional<QString> link_target_of(const QString& link) {
    std::error_code ec;
    const fs::path stored = fs::read_symlink(native_path(link), ec);
    if (ec) return std::nullopt;
    return resolved_target(QFileInfo(link).path(), from_native(stored));
}

}  // namespace quillory
