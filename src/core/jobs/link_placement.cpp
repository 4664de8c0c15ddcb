#include "core/jobs/link_placement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

namespace quillory {

namespace {

namespace fs = std::filesystem;

fs::path native(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }
QString from_native(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.native())); }

// What the folder holds, with the target of every link. A folder that cannot be listed gives
// nothing: then creating a link fails on its own and says why.
QList<FolderEntry> listing(const QString& dir) {
    QList<FolderEntry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(native(dir), ec), end; !ec && it != end; it.increment(ec)) {
        FolderEntry entry{from_native(it->path().filename()), std::nullopt};
        std::error_code link_ec;
        if (it->is_symlink(link_ec)) {
            const fs::path target = fs::read_symlink(it->path(), link_ec);
            if (!link_ec) entry.link_target = from_native(target);
        }
        entries.append(std::move(entry));
    }
    return entries;
}

}  // namespace

QString link_extension(const QString& file_name) {
    static const QString stem_endings[] = {QStringLiteral(".stem.mp4"), QStringLiteral(".stem.m4a")};
    for (const QString& ending : stem_endings)
        if (file_name.endsWith(ending, Qt::CaseInsensitive)) return ending;
    const qsizetype point = file_name.lastIndexOf(QLatin1Char('.'));
    if (point < 0) return QStringLiteral(".mp3");
    return file_name.mid(point).toLower();
}

LinkFolder& LinkPlacer::folder(const QString& music_dir) {
    auto it = folders_.find(music_dir);
    if (it == folders_.end()) it = folders_.insert(music_dir, LinkFolder(listing(music_dir)));
    return *it;
}

PlacedLink LinkPlacer::place(const QString& name, const QString& real_path) {
    const QFileInfo real(real_path);
    const QString music_dir = links_dir_.value_or(real.path());
    const QString target = QDir::cleanPath(real.absoluteFilePath());
    const LinkFolder::Claim claim = folder(music_dir).claim(name, link_extension(real.fileName()), target);
    const QString link_path = music_dir + QLatin1Char('/') + claim.file_name;
    if (const auto it = placed_.constFind(link_path); it != placed_.cend()) return *it;

    PlacedLink placed{LinkOutcome::Created, claim.file_name, {}};
    std::error_code ec;
    if (!fs::exists(native(target), ec)) {
        placed.outcome = LinkOutcome::Missing;
    } else if (claim.exists) {
        placed.outcome = LinkOutcome::Kept;
    } else {
        fs::create_symlink(native(target), native(link_path), ec);
        if (ec) {
            placed = {LinkOutcome::Skipped, claim.file_name,
                      QStringLiteral("cannot create the link: ") + QString::fromStdString(ec.message())};
        } else {
            made_.append(link_path);
        }
    }
    return *placed_.insert(link_path, placed);
}

}  // namespace quillory
