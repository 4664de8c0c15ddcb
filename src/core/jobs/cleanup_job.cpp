#include "core/jobs/cleanup_job.h"

#include "core/failure.h"
#include "core/history/history_reading.h"
#include "core/jobs/history_folder.h"
#include "core/jobs/job_guard.h"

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

// Order of code points, not of UTF-16 units: surrogates go above the rest of the BMP.
bool code_point_less(const QString& a, const QString& b) {
    const auto rank = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= 0xE000 ? u - 0x800 : u >= 0xD800 ? u + 0x2000 : u;
    };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](QChar x, QChar y) { return rank(x) < rank(y); });
}

// Music directories of history files, each folder tested once however many tracks
// share it; `dirs` keeps the existing ones in the order they are first met.
struct MusicDirs {
    QHash<QString, bool> folders;  // folder -> is an existing directory
    // Keys up to their last "/:" whose folder is known; looked up without a copy per track.
    struct ViewHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view v) const { return std::hash<std::u16string_view>()(v); }
    };
    std::unordered_set<std::u16string, ViewHash, std::equal_to<>> key_folders;
    QStringList dirs;

    void add_tracks_of(const QString& content) {
        for (const QStringView key : history_track_keys(content, ALL_TRACKS)) {
            // Unless the file name (the piece after the last "/:") holds a "/" or a numeric
            // character reference (which may decode to one), the folder depends only on what
            // stands before it: the first key of each such prefix is mapped, the others are
            // passed over.
            if (const qsizetype sep = key.lastIndexOf(u"/:"); sep >= 0) {
                const QStringView filename = key.sliced(sep + 2);
                if (!filename.contains(u'/') && !filename.contains(u"&#")) {
                    const std::u16string_view prefix(key.utf16(), sep);
                    if (key_folders.contains(prefix)) continue;
                    key_folders.emplace(prefix);
                }
            }
            add_folder(folder_of(key_to_real_path(key.toString())));
        }
    }

    void add_folder(const QString& folder) {
        if (folders.contains(folder)) return;
        const bool is_dir = QFileInfo(folder).isDir();
        folders.insert(folder, is_dir);
        if (is_dir) dirs.append(folder);
    }
};

// Full paths of the symbolic links among a directory's entries, in the order the
// file system lists them. A link counts whether or not its target exists.
QStringList symlinks_in(const QString& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(fs::path(QFile::encodeName(dir).toStdString()), ec);
    const QString prefix = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
    QStringList links;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code type_ec;
        if (it->is_symlink(type_ec))
            links.append(prefix + QFile::decodeName(QByteArray::fromStdString(it->path().filename().native())));
    }
    if (ec) throw Failure(QStringLiteral("cannot list %1: %2").arg(dir, QString::fromLocal8Bit(ec.message())));
    return links;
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
        QStringList links;
        for (const QString& dir : music.dirs) links += symlinks_in(dir);
        return links;
    } catch (...) {
        return {};
    }
}

QStringList music_directories(const QStringList& nml_files) {
    MusicDirs music;
    for (const QString& nml : nml_files) {
        try {
            music.add_tracks_of(read_history_file(nml));
        } catch (const std::exception&) {
            // An unreadable history file only means fewer directories to scan.
        }
    }
    QStringList dirs = music.dirs;
    std::sort(dirs.begin(), dirs.end(), code_point_less);
    return dirs;
}

QStringList symlinks_in_directories(const QStringList& dirs) {
    QStringList links;
    for (const QString& dir : dirs) {
        try {
            links += symlinks_in(dir);
        } catch (const Failure&) {
            // A directory we may not list keeps its links.
        }
    }
    return links;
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
        const HistoryFolderFiles found = history_folder_files(history_folder);
        const QStringList nml_files = found.histories + found.mockups;
        if (nml_files.isEmpty()) {
            log(QStringLiteral("no NML files found in History folder."), QStringLiteral("warn"));
            return {};
        }
        log(QStringLiteral("scanning %1 NML file(s) for music directories...").arg(nml_files.size()),
            QStringLiteral("section"));

        const QStringList dirs = music_directories(nml_files);
        log(QStringLiteral("found %1 music director%2 — scanning for symlinks...")
                .arg(dirs.size())
                .arg(dirs.size() == 1 ? QStringLiteral("y") : QStringLiteral("ies")),
            QStringLiteral("ok"));

        const QStringList links = symlinks_in_directories(dirs);

        int removed = 0;
        if (!links.isEmpty()) {
            log(QStringLiteral("\nremoving %1 symlink(s)...").arg(links.size()), QStringLiteral("section"));
            for (const QString& link : links) {
                if (const auto reason = remove_link(link)) {
                    log(QStringLiteral("  ✗ ") + base_name(link) + QStringLiteral(": ") + *reason,
                        QStringLiteral("warn"));
                } else {
                    ++removed;
                    log(QStringLiteral("  ✓ ") + base_name(link), QStringLiteral("ok"));
                }
            }
        } else {
            log(QStringLiteral("no symlinks found in any music directory."), QStringLiteral("ok"));
        }

        const HistoryFolderFiles left = history_folder_files(history_folder);
        const QStringList mockups = left.mockups + left.sidecars;
        if (!mockups.isEmpty()) {
            log(QStringLiteral("\nremoving %1 mockup file(s)...").arg(mockups.size()), QStringLiteral("section"));
            for (const QString& path : mockups) {
                if (!QFileInfo::exists(path)) continue;
                QFile file(path);
                if (!file.remove())
                    throw Failure(QStringLiteral("cannot delete %1: %2").arg(path, file.errorString()));
                log(QStringLiteral("  ✓ ") + base_name(path), QStringLiteral("ok"));
            }
        }

        log(QStringLiteral("\ndone — %1 symlink(s) removed, %2 file(s) deleted.").arg(removed).arg(mockups.size()),
            QStringLiteral("ok"));
        return QStringLiteral("cleanup_ok");
    });
}

}  // namespace quillory
