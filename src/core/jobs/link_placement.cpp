/*
 * Gives each play a link name and path, and later makes the links on disk. Claims only read the
 * disk and fill the tables of placements and claimed links; make_links then works through the
 * claims and notes what failed. Callers claim everything first, can take the list of links for the
 * record, and only then have them made.
 */
#include "core/jobs/link_placement.h"

#include "core/jobs/folder_listing.h"
#include "core/jobs/mockup_disk.h"

#include <QDir>
#include <QFileInfo>

namespace quillory {

namespace {

// A link's path as records name it.
QString clean_link_path(const QString& dir, const QString& file_name) {
    return QDir::cleanPath(QFileInfo(dir).absoluteFilePath() + QLatin1Char('/') + file_name);
}

}  // namespace

QString link_extension(const QString& file_name) {
    static const QString stem_endings[] = {QStringLiteral(".stem.mp4"), QStringLiteral(".stem.m4a")};
    for (const QString& ending : stem_endings)
        if (file_name.endsWith(ending, Qt::CaseInsensitive)) return ending;
    // "Song.Live.FLAC" gives ".flac": only the part from the last point counts.
    const qsizetype point = file_name.lastIndexOf(QLatin1Char('.'));
    if (point < 0) return QStringLiteral(".mp3");
    return file_name.mid(point).toLower();
}

LinkPlacer::LinkPlacer(QHash<QString, QString> recorded, std::optional<QString> links_dir)
    : recorded_(std::move(recorded)), links_dir_(std::move(links_dir)) {}

// The reference points into the hash and may dangle once another folder is inserted, so use it at
// once, as claim does.
LinkFolder& LinkPlacer::folder(const QString& music_dir) {
    auto it = folders_.find(music_dir);
    if (it != folders_.end()) return *it;
    // A folder that cannot be listed gives nothing: then creating a link fails on its own
    // and says why.
    QList<FolderEntry> entries = list_folder(music_dir).value_or(QList<FolderEntry>{});
    for (FolderEntry& entry : entries) {
        if (!entry.link_target) continue;
        // A link no record lists, or one since pointed elsewhere, only takes up its name.
        const QString target = resolved_target(music_dir, *entry.link_target);
        // Keeps the resolved target in place of the raw link text, as claim also asks with a clean
        // absolute path.
        if (recorded_.value(clean_link_path(music_dir, entry.name)) == target) entry.link_target = target;
        else entry.link_target.reset();
    }
    return *folders_.insert(music_dir, LinkFolder(entries));
}

PlacedLink LinkPlacer::claim(const QString& name, const QString& real_path) {
    const QFileInfo real(real_path);
    const QString music_dir = links_dir_.value_or(real.path());
    const QString target = QDir::cleanPath(real.absoluteFilePath());
    const LinkFolder::Claim claim = folder(music_dir).claim(name, link_extension(real.fileName()), target);
    const QString link_path = music_dir + QLatin1Char('/') + claim.file_name;
    // A second claim on the same path gets the first one's placement and adds nothing to the
    // claimed list.
    if (const auto it = placed_.constFind(link_path); it != placed_.cend()) return *it;

    PlacedLink placed{LinkOutcome::Created, claim.file_name, {}, link_path};
    std::error_code ec;
    // Missing is decided before Kept, so a link left over from a vanished file is not listed
    // again.
    if (!std::filesystem::exists(native_path(target), ec)) placed.outcome = LinkOutcome::Missing;
    else if (claim.exists) placed.outcome = LinkOutcome::Kept;
    // Two spellings are kept: for music in "/m/../b" the link is made at "/m/../b/n.mp3" but
    // recorded as "/b/n.mp3".
    if (placed.outcome != LinkOutcome::Missing) claimed_.append({link_path, {clean_link_path(music_dir, claim.file_name), target}});
    return *placed_.insert(link_path, placed);
}

void LinkPlacer::make_links() {
    for (const Claimed& link : claimed_) {
        PlacedLink& placed = placed_[link.path];
        // Kept links are among the claims too and must not be made again. A made link stays
        // Created, so call this once per run.
        if (placed.outcome != LinkOutcome::Created) continue;
        if (const Result<void> made = make_link(link.recorded.target, link.path); !made) {
            placed.outcome = LinkOutcome::Skipped;
            placed.reason = made.reason();
        } else {
            made_.append({link.path, link.recorded.target});
        }
    }
}

QList<RecordedLink> LinkPlacer::links() const {
    QList<RecordedLink> links;
    links.reserve(claimed_.size());
    for (const Claimed& link : claimed_)
        if (placed_.value(link.path).outcome != LinkOutcome::Skipped) links.append(link.recorded);
    return links;
}

}  // namespace quillory
