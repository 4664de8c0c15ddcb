#include "core/jobs/mockup_store.h"

#include "core/failure.h"
#include "core/history/history_reading.h"
#include "core/history/traktor_key.h"
#include "core/jobs/folder_listing.h"
#include "core/jobs/history_folder.h"
#include "core/jobs/link_placement.h"
#include "core/names/safe_file_name.h"
#include "core/text/text.h"
#include "core/text/utf8_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <numeric>
#include <cerrno>
#include <string>
#include <string_view>
#include <unistd.h>
#include <unordered_set>

namespace quillory {

namespace {

// The question names this many mockups, then counts the rest.
constexpr qsizetype NAMED_MOCKUPS = 5;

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

QString clean_absolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// The music directories of a history file, each folder tested once however many tracks
// share it; `dirs` keeps the existing ones in the order they are first met.
struct MusicDirs {
    QSet<QString> folders;  // each folder tested, a directory or not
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
            add_folder(clean_absolute(folder_of(*path)));
        }
    }

    void add_folder(const QString& folder) {
        if (folders.contains(folder)) return;
        folders.insert(folder);
        if (QFileInfo(folder).isDir()) dirs.append(folder);
    }
};

// The links the tool made before records: the stored target names a file in the link's own
// folder, by an absolute path or by a bare file name. Whether that file exists does not matter;
// a link to a sibling folder is the user's way of organising.
bool of_the_old_shape(const QString& link_dir, const QString& stored) {
    if (stored.isEmpty() || stored == QLatin1String(".") || stored == QLatin1String("..")) return false;
    if (stored.contains(QLatin1Char('/')) && !stored.startsWith(QLatin1Char('/'))) return false;
    const QFileInfo target(resolved_target(link_dir, stored));
    return target.path() == link_dir && !target.isDir();
}

QString without_extension(const QString& file_name) {
    const QString extension = link_extension(file_name);
    return file_name.endsWith(extension, Qt::CaseInsensitive) ? file_name.chopped(extension.size()) : file_name;
}

// One mockup of the history folder, or what is left of it, with the links it accounts for.
struct Mockup {
    QString nml, sidecar, record;    // paths, empty for those that are not there
    QStringList files;               // those that are there: mockup, sidecar, record, unfinished writes
    std::optional<QString> history;  // the history it was made from, as its record says
    bool complete = true;            // false for the record of a run that never finished
    QList<RecordedLink> links;       // still its own
    QStringList dirs;                // the music folders its links lie in, each once

    QString name() const { return base_name(files.first()); }
};

// The mockups of a history folder (their files grouped, in ascending order of their names),
// their links not yet looked for.
QList<Mockup> mockups_in(const QString& history_folder) {
    const HistoryFolderFiles found = history_folder_files(clean_absolute(history_folder));
    QHash<QString, Mockup> by_stem;
    const auto add = [&by_stem](const QStringList& paths, QString Mockup::*member) {
        for (const QString& path : paths) {
            Mockup& mockup = by_stem[mockup_stem_of(path)];
            mockup.*member = path;
            mockup.files.append(path);
        }
    };
    add(found.mockups, &Mockup::nml);
    add(found.sidecars, &Mockup::sidecar);
    add(found.records, &Mockup::record);
    for (const QString& path : found.unfinished) by_stem[mockup_stem_of(path)].files.append(path);
    QList<Mockup> mockups = by_stem.values();
    std::sort(mockups.begin(), mockups.end(),
              [](const Mockup& a, const Mockup& b) { return text::code_point_less(a.name(), b.name()); });
    return mockups;
}

// Finds the links each mockup accounts for; every music folder is listed once.
class LinkFinder {
public:
    void find_links(Mockup& mockup) {
        if (!mockup.record.isEmpty()) {
            try {
                const LinkRecord record = read_link_record(mockup.record);
                mockup.history = record.history;
                mockup.complete = record.complete;
                const QSet<QString> folders = folders_of_plays(mockup, record);
                qsizetype elsewhere = 0;
                QHash<QString, QString> gone;  // link path -> target, for the links no longer there
                for (const RecordedLink& link : record.links) {
                    const QString dir = QFileInfo(link.link).path();
                    // A record is a claim: a link in a folder the mockup never played from is
                    // not the mockup's to remove, whatever the record says.
                    if (!folders.contains(dir)) {
                        ++elsewhere;
                        continue;
                    }
                    if (still_recorded(link)) mockup.links.append(link);
                    else if (!link_target_of(link.link)) gone.insert(link.link, link.target);
                    mockup.dirs.append(dir);
                }
                mockup.dirs.removeDuplicates();
                if (!gone.isEmpty()) find_links_going(mockup, gone);
                if (elsewhere > 0)
                    problems.append(QStringLiteral("⚠ %1 lists %2 link(s) outside the music folders of its plays — they stay.")
                                        .arg(base_name(mockup.record))
                                        .arg(elsewhere));
                return;
            } catch (const Failure& e) {
                problems.append(QStringLiteral("⚠ ") + e.description() + QStringLiteral(" — the links of ") +
                                mockup.name() + QStringLiteral(" are found by its names."));
            }
        }
        if (!mockup.nml.isEmpty() && !mockup.sidecar.isEmpty()) find_links_by_names(mockup);
    }

    const QList<FolderEntry>& listing(const QString& dir) {
        auto it = listings_.constFind(dir);
        // A folder that cannot be listed holds nothing we could account for.
        if (it == listings_.cend()) it = listings_.insert(dir, list_folder(dir).value_or(QList<FolderEntry>{}));
        return *it;
    }

    QStringList problems;

private:
    // The folders a recorded link may lie in: those of the mockup's plays and its links
    // folder. A run that never finished has no mockup of its own yet: its source's plays
    // name the same music folders.
    static QSet<QString> folders_of_plays(const Mockup& mockup, const LinkRecord& record) {
        const QString folder = QFileInfo(mockup.record).path();
        QString history;
        if (record.complete && !mockup.nml.isEmpty()) history = mockup.nml;
        else if (!record.history.contains(QLatin1Char('/'))) history = folder + QLatin1Char('/') + record.history;
        MusicDirs music;
        try {
            if (!history.isEmpty()) music.add_tracks_of(read_history_file(history));
        } catch (const std::exception&) {
            // Without its plays only its links folder is known to be the mockup's.
        }
        music.folders.insert(clean_absolute(links_folder_for(mockup.record)));
        return music.folders;
    }

    // A recorded link that is gone may have been moved aside by a clean-up that a kill cut
    // short before it removed it: still the link to its target, under its name and LINK_GOING.
    void find_links_going(Mockup& mockup, const QHash<QString, QString>& gone) {
        for (const QString& dir : mockup.dirs) {
            for (const FolderEntry& entry : listing(dir)) {
                const qsizetype at = entry.name.indexOf(LINK_GOING);
                if (!entry.link_target || at <= 0) continue;
                const auto it = gone.constFind(dir + QLatin1Char('/') + entry.name.left(at));
                if (it != gone.cend() && resolved_target(dir, *entry.link_target) == *it)
                    mockup.links.append({dir + QLatin1Char('/') + entry.name, *it});
            }
        }
    }

    // Written before records: the links of the old shape that bear one of its names, in the
    // folders its plays name.
    void find_links_by_names(Mockup& mockup) {
        QSet<QString> names;
        MusicDirs music;
        try {
            for (const QString& line : read_text_lf(mockup.sidecar).split(QLatin1Char('\n'))) {
                if (line.trimmed().isEmpty()) continue;
                names.insert(line);
                names.insert(safe_file_name(line));
            }
            music.add_tracks_of(read_history_file(mockup.nml));
        } catch (const std::exception&) {
            return;  // without its names or its folders no link can be told to be its own
        }
        for (const QString& dir : music.dirs) {
            mockup.dirs.append(dir);
            for (const FolderEntry& entry : listing(dir)) {
                if (!entry.link_target || !names.contains(without_extension(entry.name)) ||
                    !of_the_old_shape(dir, *entry.link_target))
                    continue;
                mockup.links.append({dir + QLatin1Char('/') + entry.name, resolved_target(dir, *entry.link_target)});
            }
        }
    }

    QHash<QString, QList<FolderEntry>> listings_;
};

bool made_from(const Mockup& mockup, const QString& history) {
    if (mockup.history) return *mockup.history == history;
    return base_name(mockup_stem_of(mockup.files.first())) == base_name(mockup_stem_of(QStringLiteral("mockup_") + history));
}

// The links folder of each mockup that goes, when there is one, and whether the links that go
// are all it holds. A link to a folder is never taken for one: removing through it would
// reach a folder that is not the mockup's.
void find_links_folders(CleanupWork& work, LinkFinder& finder) {
    QSet<QString> going;
    for (const MockupCleanup& mockup : work.mockups)
        for (const RecordedLink& link : mockup.links) going.insert(link.link);
    for (MockupCleanup& mockup : work.mockups) {
        const QString folder = links_folder_for(mockup.files.first());
        const QFileInfo info(folder);
        if (!info.isDir() || info.isSymLink()) continue;
        mockup.links_folder = folder;
        const QList<FolderEntry>& entries = finder.listing(folder);
        mockup.links_folder_emptied = std::all_of(entries.begin(), entries.end(), [&](const FolderEntry& entry) {
            return going.contains(folder + QLatin1Char('/') + entry.name);
        });
    }
}

// The clean-up of the mockups made from `history`, or of all.
CleanupWork choose_work(const QList<Mockup>& mockups, LinkFinder& finder, const std::optional<QString>& history) {
    CleanupWork work;
    work.problems = finder.problems;
    QSet<QString> accounted, staying;  // links some mockup accounts for; those of the ones that stay
    QList<const Mockup*> going;
    for (const Mockup& mockup : mockups) {
        const bool goes = !history || made_from(mockup, *history);
        // Neither names nor record beside it: nothing says Quillory wrote it.
        if (!mockup.nml.isEmpty() && mockup.sidecar.isEmpty() && mockup.record.isEmpty()) {
            if (goes) work.unknown.append(mockup.name());
            continue;
        }
        if (goes) going.append(&mockup);
        for (const RecordedLink& link : mockup.links) {
            accounted.insert(link.link);
            if (!goes) staying.insert(link.link);
        }
    }

    QSet<QString> seen;
    QStringList dirs;
    for (const Mockup* mockup : going) {
        MockupCleanup cleanup;
        cleanup.name = mockup->name();
        cleanup.files = mockup->files;
        for (const RecordedLink& link : mockup->links) {
            if (seen.contains(link.link)) continue;  // two going mockups that share a link
            seen.insert(link.link);
            if (staying.contains(link.link)) ++work.shared;
            else cleanup.links.append(link);
        }
        dirs += mockup->dirs;
        work.mockups.append(std::move(cleanup));
    }
    dirs.removeDuplicates();
    for (const QString& dir : dirs)
        for (const FolderEntry& entry : finder.listing(dir))
            if (entry.link_target && !accounted.contains(dir + QLatin1Char('/') + entry.name)) ++work.user_links;
    find_links_folders(work, finder);
    return work;
}

// The folder's mockups with their links. Counts on progress as it goes and stops between two
// mockups once cancel is requested, throwing Cancelled.
QList<Mockup> surveyed(const QString& history_folder, LinkFinder& finder, const ScanProgress& progress = {},
                       const Cancel& cancel = {}) {
    QList<Mockup> mockups = mockups_in(history_folder);
    progress.histories_found(int(mockups.size()));
    for (Mockup& mockup : mockups) {
        if (cancel.requested()) throw Cancelled();
        finder.find_links(mockup);
        progress.history_read();
    }
    return mockups;
}

// Lists the music folders of every mockup ahead, so that the counts of the question can show
// how far they have come and stop between two folders once cancel is requested.
void list_music_folders(const QList<Mockup>& mockups, LinkFinder& finder, const ScanProgress& progress,
                        const Cancel& cancel) {
    QStringList dirs;
    for (const Mockup& mockup : mockups) dirs += mockup.dirs;
    dirs.removeDuplicates();
    progress.folders_found(int(dirs.size()));
    for (const QString& dir : dirs) {
        if (cancel.requested()) throw Cancelled();
        finder.listing(dir);
        progress.folder_listed();
    }
}

// The links folders of the mockups whose links all went, each once it is empty: rmdir leaves a
// folder that holds anything, also what was put there after the scan. How many went; nothing
// when there was none to look at.
std::optional<qsizetype> remove_links_folders(const CleanupWork& work, const QList<qsizetype>& stuck, const LogFn& log) {
    QStringList folders;
    for (qsizetype m = 0; m < work.mockups.size(); ++m)
        if (stuck.at(m) == 0 && !work.mockups.at(m).links_folder.isEmpty()) folders.append(work.mockups.at(m).links_folder);
    if (folders.isEmpty()) return std::nullopt;
    log(QStringLiteral("\nremoving %1 links folder(s) when empty...").arg(folders.size()), LogTag::section);
    qsizetype removed = 0;
    for (const QString& folder : folders) {
        const QString name = base_name(folder);
        if (remove_empty_folder(folder)) {
            ++removed;
            log(QStringLiteral("  ✓ ") + name, LogTag::ok);
        } else if (errno == ENOTEMPTY || errno == EEXIST) {
            log(QStringLiteral("  – ") + name + QStringLiteral(" stays: it holds other files"), LogTag::normal);
        } else {
            log(QStringLiteral("  ✗ ") + name + QStringLiteral(": ") + system_error(), LogTag::warn);
        }
    }
    return removed;
}

}  // namespace

CleanupWork cleanup_work(const QString& history_folder, const std::optional<QString>& history) {
    LinkFinder finder;
    return choose_work(surveyed(history_folder, finder), finder, history);
}

qsizetype clean_up(const CleanupWork& work, const LogFn& log) {
    for (const QString& problem : work.problems) log(problem, LogTag::warn);
    for (const QString& line : cleanup_summary(cleanup_counts(work))) log(line, LogTag::normal);

    qsizetype links = 0, files = 0, removed_links = 0, deleted_files = 0;
    for (const MockupCleanup& mockup : work.mockups) {
        links += mockup.links.size();
        files += mockup.files.size();
    }
    QList<qsizetype> stuck(work.mockups.size(), 0);  // links that could not be removed, by mockup
    if (links > 0) {
        log(QStringLiteral("\nremoving %1 symlink(s)...").arg(links), LogTag::section);
        for (qsizetype m = 0; m < work.mockups.size(); ++m) {
            for (const RecordedLink& link : work.mockups.at(m).links) {
                const QString name = base_name(link.link);
                const LinkRemoval removal = remove_link(link.link, link.target);
                const QString reason = removal.reason.isEmpty() ? QString() : QStringLiteral(" (") + removal.reason + QLatin1Char(')');
                switch (removal.outcome) {
                case LinkRemoval::removed:
                    ++removed_links;
                    log(QStringLiteral("  ✓ ") + name, LogTag::ok);
                    break;
                case LinkRemoval::changed:
                    // Changed since the scan: what is there now is the user's.
                    log(QStringLiteral("  – ") + name + QStringLiteral(": no longer the link the mockup made — kept") + reason,
                        LogTag::normal);
                    break;
                case LinkRemoval::failed:
                    ++stuck[m];
                    log(QStringLiteral("  ✗ ") + name + QStringLiteral(": ") + removal.reason, LogTag::warn);
                    break;
                }
            }
        }
    } else {
        log(QStringLiteral("no symlinks to remove."), LogTag::ok);
    }

    // The folders before the files: the files are how a clean-up cut short finds the folder again.
    const std::optional<qsizetype> removed_folders = remove_links_folders(work, stuck, log);
    if (files > 0) log(QStringLiteral("\nremoving %1 mockup file(s)...").arg(files), LogTag::section);
    for (qsizetype m = 0; m < work.mockups.size(); ++m) {
        const MockupCleanup& mockup = work.mockups.at(m);
        // Its files say which links are its own: they stay while one of them does.
        if (stuck.at(m) > 0) {
            log(QStringLiteral("  ⚠ %1 stays: %2 of its links could not be removed").arg(mockup.name).arg(stuck.at(m)),
                LogTag::warn);
            continue;
        }
        for (const QString& path : mockup.files) {
            if (!QFileInfo::exists(path)) continue;
            remove_file(path);
            ++deleted_files;
            log(QStringLiteral("  ✓ ") + base_name(path), LogTag::ok);
        }
    }
    QString done = QStringLiteral("\ndone — %1 symlink(s) removed, %2 file(s) deleted").arg(removed_links).arg(deleted_files);
    if (removed_folders) done += QStringLiteral(", %1 links folder(s) removed").arg(*removed_folders);
    log(done + QLatin1Char('.'), LogTag::ok);
    return std::accumulate(stuck.begin(), stuck.end(), qsizetype(0));
}

CleanupCounts cleanup_counts(const CleanupWork& work) {
    CleanupCounts counts;
    for (const MockupCleanup& mockup : work.mockups) {
        counts.mockups.append(mockup.name);
        counts.links += mockup.links.size();
        if (!mockup.links_folder.isEmpty()) ++(mockup.links_folder_emptied ? counts.links_folders : counts.kept_folders);
    }
    counts.shared = work.shared;
    counts.user_links = work.user_links;
    counts.unknown = work.unknown;
    return counts;
}

QStringList cleanup_summary(const CleanupCounts& counts) {
    QStringList lines{
        QStringLiteral("%1 mockup(s) go, with the files written beside them:").arg(counts.mockups.size())};
    for (const QString& name : counts.mockups.first(std::min(counts.mockups.size(), NAMED_MOCKUPS)))
        lines.append(QStringLiteral("  ") + name);
    if (counts.mockups.size() > NAMED_MOCKUPS)
        lines.append(QStringLiteral("  … and %1 more").arg(counts.mockups.size() - NAMED_MOCKUPS));
    QString links = QStringLiteral("%1 link(s) they made go").arg(counts.links);
    if (counts.links_folders > 0) links += QStringLiteral(", and %1 links folder(s) left empty").arg(counts.links_folders);
    lines.append(links);
    if (counts.shared > 0) lines.append(QStringLiteral("%1 link(s) that other mockups still use stay").arg(counts.shared));
    lines.append(QStringLiteral("%1 link(s) of yours in those music folders stay").arg(counts.user_links));
    if (counts.kept_folders > 0)
        lines.append(QStringLiteral("%1 links folder(s) that hold other files stay").arg(counts.kept_folders));
    if (const QString unknown = unknown_mockups_line(counts.unknown); !unknown.isEmpty()) lines.append(unknown);
    return lines;
}

void log_no_mockup(const CleanupWork& work, const LogFn& log) {
    for (const QString& problem : work.problems) log(problem, LogTag::warn);
    if (const QString unknown = unknown_mockups_line(work.unknown); !unknown.isEmpty()) log(unknown, LogTag::normal);
    log(NO_MOCKUP_FOUND, LogTag::warn);
}

QString unknown_mockups_line(const QStringList& unknown) {
    if (unknown.isEmpty()) return {};
    return QStringLiteral("%1 file(s) named like a mockup stay, with no names or record beside them: %2")
        .arg(unknown.size())
        .arg(unknown.join(QStringLiteral(", ")));
}

CleanupPlan plan_cleanup(const QString& history_folder, const std::optional<QString>& history,
                         const ScanProgress& progress, const Cancel& cancel) {
    LinkFinder finder;
    const QList<Mockup> mockups = surveyed(history_folder, finder, progress, cancel);
    list_music_folders(mockups, finder, progress, cancel);
    CleanupPlan plan{history_folder, cleanup_counts(choose_work(mockups, finder, std::nullopt)), std::nullopt};
    if (history) plan.history = cleanup_counts(choose_work(mockups, finder, history));
    return plan;
}

void clean_before_generate(const QString& nml_path, bool every_mockup, const LogFn& log) {
    const QFileInfo source(nml_path);
    log(every_mockup ? QStringLiteral("cleaning up every mockup of the folder first…")
                     : QStringLiteral("cleaning up the earlier mockups of this history first…"),
        LogTag::section);
    const CleanupWork work =
        cleanup_work(source.absolutePath(), every_mockup ? std::nullopt : std::optional<QString>(source.fileName()));
    if (work.mockups.isEmpty()) {
        log(QStringLiteral("no previous mockup found — nothing to clean first."), LogTag::ok);
        return;
    }
    clean_up(work, log);
}

QHash<QString, QString> recorded_links(const QString& history_folder) {
    QHash<QString, QString> links;
    for (const QString& path : history_folder_files(history_folder).records) {
        try {
            for (const RecordedLink& link : read_link_record(path).links)
                if (still_recorded(link)) links.insert(link.link, link.target);
        } catch (const Failure&) {
            // Its links only cannot serve the new mockup: it makes its own.
        }
    }
    return links;
}

QList<RecordedLink> links_of_mockup(const QString& mockup_path) {
    Mockup mockup;
    for (const auto& [path, member] : {std::pair{mockup_path, &Mockup::nml},
                                       std::pair{sidecar_path_for(mockup_path), &Mockup::sidecar},
                                       std::pair{link_record_path_for(mockup_path), &Mockup::record}}) {
        if (const QFileInfo info(path); !info.isFile() || info.isSymLink()) continue;
        mockup.*member = path;
        mockup.files.append(path);
    }
    if (mockup.files.isEmpty()) return {};
    LinkFinder finder;
    finder.find_links(mockup);
    return mockup.links;
}

Result<void> refused_mockup_paths(const QString& mockup_path, bool own_links_folder) {
    for (const QString& path : {mockup_path, sidecar_path_for(mockup_path), link_record_path_for(mockup_path)})
        if (Result<void> free = refused_file_path(path); !free) return free;
    if (own_links_folder) {
        const QString folder = links_folder_for(mockup_path);
        const QFileInfo info(folder);
        if (info.isSymLink()) return Reason{folder + QStringLiteral(" is a symbolic link")};
        if (info.exists() && !info.isDir()) return Reason{folder + QStringLiteral(" is not a folder")};
    }
    return {};
}

QList<RecordedLink> joined_links(QList<RecordedLink> own, const QList<RecordedLink>& taken_on) {
    QSet<QString> listed;
    for (const RecordedLink& link : own) listed.insert(link.link);
    for (const RecordedLink& link : taken_on)
        if (!listed.contains(link.link)) own.append(link);
    return own;
}

QList<RecordedLink> begin_record(const QString& mockup_path, const QString& history, const QList<RecordedLink>& links) {
    // The mockup it replaces loses its record now: its links are listed here instead.
    QList<RecordedLink> taken_on = links_of_mockup(mockup_path);
    write_files_beside({{link_record_path_for(mockup_path), link_record_text({history, joined_links(links, taken_on), false})}});
    return taken_on;
}

void write_mockup_files(const QString& mockup_path, const QString& text, const QStringList& names, LinkRecord record) {
    record.complete = true;
    write_files_beside({{sidecar_path_for(mockup_path), names.join(QLatin1Char('\n'))},
                        {mockup_path, text},
                        {link_record_path_for(mockup_path), link_record_text(record)}});
}

}  // namespace quillory
