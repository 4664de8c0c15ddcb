#include "core/jobs/cleanup_job.h"

#include "core/failure.h"
#include "core/history/history_reading.h"
#include "core/history/traktor_key.h"
#include "core/jobs/history_folder.h"
#include "core/jobs/job_guard.h"
#include "core/text/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>

namespace quillory {

namespace {

// The folder part of a path: everything before the last "/", without trailing
// slashes unless it is the root itself.
QString folder_of(const QString& path) {
    QString head = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    qsizetype end = head.size();
    while (end > 0 && head.at(end - 1) == QLatin1Char('/')) --end;
    return end == 0 ? head : head.left(end);
}

QString base_name(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Music directories of history files, each folder tested once however many tracks
// share it; `dirs` keeps the existing ones in the order they are first met.
struct MusicDirs {
    QHash<QString, bool> folders;  // folder -> is an existing directory
    // Folder texts of keys (TraktorKey::folder_text) whose folder is known; looked up without a copy.
    struct ViewHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view v) const { return std::hash<std::u16string_view>()(v); }
    };
    std::unordered_set<std::u16string, ViewHash, std::equal_to<>> key_folders;
    QStringList dirs;

    void add_tracks_of(const QString& content) {
        for (const PlayView& play : history_plays(content, ALL_TRACKS)) {
            // Keys whose folder depends only on the text before their file name share it:
            // the first of each is mapped, the others are passed over. A streamed key names
            // no folder at all.
            // The key reads the content in place: it lives only for this turn, the content longer.
            const TraktorKey key(QString::fromRawData(play.key.data(), play.key.size()));
            const std::optional<QStringView> folder_text = key.folder_text();
            if (folder_text && key_folders.contains(std::u16string_view(folder_text->utf16(), folder_text->size())))
                continue;
            // A key that climbs out of its volume names no music folder to scan.
            const std::optional<QString> path = key.music_file_path();
            if (!path) continue;
            if (folder_text) key_folders.emplace(folder_text->utf16(), folder_text->size());
            add_folder(folder_of(*path));
        }
    }

    void add_folder(const QString& folder) {
        if (folders.contains(folder)) return;
        const bool is_dir = QFileInfo(folder).isDir();
        folders.insert(folder, is_dir);
        if (is_dir) dirs.append(folder);
    }
};

// The links this tool makes: the stored target names a file in the link's own folder, by an
// absolute path or by a bare file name. Whether that file exists does not matter.
bool made_by_us(const QString& dir, const std::filesystem::path& link) {
    std::error_code ec;
    const std::filesystem::path stored = std::filesystem::read_symlink(link, ec);
    if (ec) return false;
    const QString target = QFile::decodeName(QByteArray::fromStdString(stored.native()));
    if (target.isEmpty() || target == QLatin1String(".") || target == QLatin1String("..")) return false;
    const QString link_dir = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    if (target.contains(QLatin1Char('/'))) {
        if (!target.startsWith(QLatin1Char('/'))) return false;
        const QString clean = QDir::cleanPath(target);
        const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
        if (slash + 1 == clean.size() || (slash == 0 ? QStringLiteral("/") : clean.left(slash)) != link_dir)
            return false;
    }
    // A link to a sibling folder is the user's way of organising, never a fake link.
    return !QFileInfo(link_dir + QLatin1Char('/') + target.mid(target.lastIndexOf(QLatin1Char('/')) + 1)).isDir();
}

// The symbolic links among a directory's entries, full paths in the order the file system
// lists them, split into ours and the user's. A link counts whether or not its target exists.
void symlinks_in(const QString& dir, SymlinkScan& scan) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(fs::path(QFile::encodeName(dir).toStdString()), ec);
    const QString prefix = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code type_ec;
        if (!it->is_symlink(type_ec)) continue;
        const QString path = prefix + QFile::decodeName(QByteArray::fromStdString(it->path().filename().native()));
        (made_by_us(dir, it->path()) ? scan.links : scan.kept).append(path);
    }
    if (ec) throw Failure(QStringLiteral("cannot list %1: %2").arg(dir, QString::fromLocal8Bit(ec.message())));
}

// Removes the link itself (never what it points to); the reason when it fails. Looked at
// again right before: a link that became a real file since the scan is the user's data.
std::optional<QString> remove_link(const QString& path) {
    if (!QFileInfo(path).isSymbolicLink()) return QStringLiteral("not a symbolic link any more");
    QFile link(path);
    if (link.remove()) return std::nullopt;
    return link.errorString();
}

}  // namespace

QStringList find_all_symlinks_in_nml_dirs(const QString& nml_path) {
    try {
        MusicDirs music;
        music.add_tracks_of(read_history_file(nml_path));
        SymlinkScan scan;
        for (const QString& dir : music.dirs) symlinks_in(dir, scan);
        return scan.links;
    } catch (...) {
        return {};
    }
}

CleanupScan scan_for_cleanup(const QString& history_folder, const ScanProgress& progress, const Cancel& cancel) {
    const auto go_on = [&cancel] {
        if (cancel.requested()) throw Cancelled();
    };
    const HistoryFolderFiles found = history_folder_files(history_folder);
    CleanupScan scan;
    scan.histories = found.histories + found.mockups;
    progress.histories_found(int(scan.histories.size()));
    MusicDirs music;
    for (const QString& nml : scan.histories) {
        go_on();
        try {
            music.add_tracks_of(read_history_file(nml));
        } catch (const std::exception&) {
            // An unreadable history file only means fewer directories to scan.
        }
        progress.history_read();
    }
    scan.dirs = music.dirs;
    std::sort(scan.dirs.begin(), scan.dirs.end(), text::code_point_less);
    progress.folders_found(int(scan.dirs.size()));
    for (const QString& dir : scan.dirs) {
        go_on();
        try {
            symlinks_in(dir, scan.symlinks);
        } catch (const Failure&) {
            // A directory we may not list keeps its links.
        }
        progress.folder_listed();
    }
    return scan;
}

CleanupPlan plan_cleanup(const QString& history_folder, const ScanProgress& progress, const Cancel& cancel) {
    const HistoryFolderFiles files = history_folder_files(history_folder);
    CleanupPlan plan{history_folder, files.histories.size() + files.mockups.size(),
                     files.mockups.size() + files.sidecars.size()};
    if (plan.scan_count == 0) return plan;
    const SymlinkScan links = scan_for_cleanup(history_folder, progress, cancel).symlinks;
    plan.links = links.links.size();
    plan.kept = links.kept.size();
    return plan;
}

void do_cleanup_plan(QString history_folder, ScanProgress progress, Cancel cancel, LogQueue& log_q, DoneQueue& done_q) {
    run_job(log_q, done_q, [&](const LogFn& log) -> JobResult {
        try {
            return plan_cleanup(history_folder, progress, cancel);
        } catch (const Cancelled&) {
            log(QStringLiteral("scan cancelled — nothing cleaned up."), LogTag::normal);
            return {};
        }
    });
}

int remove_symlinks(const QStringList& paths) {
    int removed = 0;
    for (const QString& path : paths) {
        if (!remove_link(path)) ++removed;
    }
    return removed;
}

void do_deep_cleanup(QString history_folder, LogQueue& log_q, DoneQueue& done_q) {
    run_job(log_q, done_q, [&](const LogFn& log) -> JobResult {
        const CleanupScan scan = scan_for_cleanup(history_folder);
        const QStringList& nml_files = scan.histories;
        if (nml_files.isEmpty()) {
            log(QStringLiteral("no NML files found in History folder."), LogTag::warn);
            return {};
        }
        log(QStringLiteral("scanning %1 NML file(s) for music directories...").arg(nml_files.size()),
            LogTag::section);

        const QStringList& dirs = scan.dirs;
        log(QStringLiteral("found %1 music director%2 — scanning for symlinks...")
                .arg(dirs.size())
                .arg(dirs.size() == 1 ? QStringLiteral("y") : QStringLiteral("ies")),
            LogTag::ok);

        const QStringList& links = scan.symlinks.links;
        if (!scan.symlinks.kept.isEmpty())
            log(QStringLiteral("kept %1 symbolic links that point to other folders").arg(scan.symlinks.kept.size()),
                LogTag::normal);

        int removed = 0;
        if (!links.isEmpty()) {
            log(QStringLiteral("\nremoving %1 symlink(s)...").arg(links.size()), LogTag::section);
            for (const QString& link : links) {
                if (const auto reason = remove_link(link)) {
                    log(QStringLiteral("  ✗ ") + base_name(link) + QStringLiteral(": ") + *reason,
                        LogTag::warn);
                } else {
                    ++removed;
                    log(QStringLiteral("  ✓ ") + base_name(link), LogTag::ok);
                }
            }
        } else {
            log(QStringLiteral("no symlinks found in any music directory."), LogTag::ok);
        }

        const HistoryFolderFiles left = history_folder_files(history_folder);
        const QStringList mockups = left.mockups + left.sidecars;
        if (!mockups.isEmpty()) {
            log(QStringLiteral("\nremoving %1 mockup file(s)...").arg(mockups.size()), LogTag::section);
            for (const QString& path : mockups) {
                if (!QFileInfo::exists(path)) continue;
                QFile file(path);
                if (!file.remove())
                    throw Failure(QStringLiteral("cannot delete %1: %2").arg(path, file.errorString()));
                log(QStringLiteral("  ✓ ") + base_name(path), LogTag::ok);
            }
        }

        log(QStringLiteral("\ndone — %1 symlink(s) removed, %2 file(s) deleted.").arg(removed).arg(mockups.size()),
            LogTag::ok);
        return CleanupDone{};
    });
}

}  // namespace quillory
