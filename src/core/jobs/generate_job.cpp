#include "core/jobs/generate_job.h"

#include "core/failure.h"
#include "core/history/history_reading.h"
#include "core/history/playlist_rewrite.h"
#include "core/history/time_rewrite.h"
#include "core/jobs/job_guard.h"
#include "core/jobs/link_placement.h"
#include "core/jobs/mockup_disk.h"
#include "core/jobs/mockup_store.h"
#include "core/jobs/mockup_check.h"
#include "core/jobs/real_texts.h"
#include "core/names/name_dispatcher.h"
#include "core/names/link_name.h"
#include "core/names/safe_file_name.h"
#include "core/names/sanitize.h"
#include "core/names/swap_names.h"
#include "core/text/text.h"
#include "core/text/utf8_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace quillory {

namespace {

// AI services are asked for at most this many names; the rest get fill-up names.
constexpr int AI_CAP = 35;
// Width of the real-name column in the link lines.
constexpr int LOG_COLUMN = 32;

// The fake names of the history's tracks that the mockup plays, one per track: a track
// without a name of its own (the given names ran out, or its line was blank) takes a fill-up
// name, never another track's. Fill-up names must not repeat a name already in the list, so
// membership and the next free " (k)" suffix of each name are kept at hand. They come from
// the run's stock, which the given names are taken from as well.
class NameList {
public:
    // The given names of the first `count` tracks; names past them are not used.
    NameList(const QStringList& given, qsizetype count, NameStock& stock)
        : names_(given.first(std::min(given.size(), count))), count_(count), stock_(stock) {
        for (const QString& name : names_) {
            if (name.trimmed().isEmpty()) continue;
            present_.insert(name);
            stock_.mark_used(name);
        }
    }

    // Every track named: fill-up names from the clean names of the tracks left without one.
    // `missing` counts those among the first `asked` tracks, which the given names were meant
    // to cover.
    QStringList filled(const QStringList& clean_names, qsizetype asked, int& missing) {
        missing = 0;
        for (qsizetype j = 0; j < count_; ++j) {
            const bool absent = j >= names_.size();
            if (!absent && !names_.at(j).trimmed().isEmpty()) continue;
            missing += j < asked;
            const QString name = fill_up(clean_names.at(j));
            if (absent) names_.append(name);
            else names_[j] = name;
        }
        return names_;
    }

private:
    // The swap-rule name of a clean name, with " (1)", " (2)"… when it is taken already.
    QString fill_up(const QString& clean_name) {
        const QString first = sanitize_track_name(auto_fake_name(clean_name, stock_));
        QString candidate = first;
        if (present_.contains(candidate)) {
            // Names are only ever added, so no suffix below the last one handed out is free.
            int& k = next_suffix_[first];
            do candidate = first + QStringLiteral(" (%1)").arg(++k);
            while (present_.contains(candidate));
        }
        present_.insert(candidate);
        return candidate;
    }

    QStringList names_;
    qsizetype count_;
    NameStock& stock_;
    QSet<QString> present_;
    QHash<QString, int> next_suffix_;
};

// One name per track that the mockup plays: the given names for the first `asked` tracks
// (fill-up names where they leave a track without one, said in a warning), fill-up names for
// the rest of the history; a mockup longer than the history repeats the history's names, so
// a repeated play keeps the name of the play it repeats.
QStringList names_for_plays(const QStringList& given, const QStringList& clean_names, int n_tracks, qsizetype asked,
                            NameStock& stock, const LogFn& log) {
    const qsizetype named = std::min<qsizetype>(n_tracks, clean_names.size());
    asked = std::min(asked, named);
    int missing = 0;
    const QStringList names = NameList(given, named, stock).filled(clean_names, asked, missing);
    if (missing > 0)
        log(QStringLiteral("⚠ %1 of %2 tracks had no name — they get fill-up names.").arg(missing).arg(asked), LogTag::warn);
    QStringList plays;
    plays.reserve(n_tracks);
    for (int i = 0; i < n_tracks; ++i) plays.append(names.at(i % named));
    return plays;
}

// The source history as the steps read it.
struct Source {
    QString folder, file_name;
    QString text;  // start times nudged
    qint64 shutdown_offset = 0;
    QList<HistoryTrack> tracks;
    // Selected track i is history track i modulo the actual count, so its clean name
    // is clean_names[i % actual].
    QStringList clean_names;
    QList<CollectionEntry> collection;  // read once, for the keys it lists and the real texts
    text::RealTextFinder real;          // what no name may show
    int actual() const { return static_cast<int>(tracks.size()); }
};

// The mockup's file and the fake prefix it carries.
struct MockupFile {
    QString path;
    std::optional<QString> prefix;
};

// Where the links go when they have a folder of their own, and how the keys name it.
struct LinksFolder {
    QString path;
    KeyFolder keys;
};

// What placing the links leaves for the rewrite and the report.
struct Links {
    QList<TrackRename> renames;  // the history's own plays
    QHash<QString, QString> tag_names;  // key of a collection entry -> the fake name it shows
    QList<EntryCopy> copies;  // entries of their own for later plays of a file under another name
    QStringList extra_keys;  // the plays past the history's end, and their types
    QList<PlayType> extra_types;
    QSet<QString> played_keys;
    // Plain locations of the collection entries, once renamed, that move to the links folder.
    QSet<QString> relocated;
    int missing = 0, not_made = 0, streamed = 0;
    QList<RecordedLink> made;  // links this run created, for taking them back when the job fails
    QList<RecordedLink> recorded;  // links this run created or kept: the record's
};

// False when a file of an earlier run could not be deleted: a mockup made now would stand
// beside the old one.
bool cleaned_first(const QString& nml_path, CleanFirst scope, const LogFn& log) {
    try {
        clean_before_generate(nml_path, scope == CleanFirst::every_mockup, log);
        return true;
    } catch (const Failure& e) {
        log(QStringLiteral("⚠ ") + e.description() + QStringLiteral(" — nothing generated."), LogTag::warn);
        return false;
    }
}

// The history's text with its start times nudged; nullopt (after a warning) when it has no tracks.
std::optional<Source> read_source(const GenerateRequest& request, const QString& source_text, const LogFn& log) {
    const QFileInfo info(request.nml_path);
    Source source;
    source.folder = info.absolutePath();
    source.file_name = info.fileName();

    if (QFileInfo::exists(sidecar_path_for(source.folder + QStringLiteral("/mockup_") + source.file_name)))
        log(QStringLiteral("⚠  Found leftover symlinks from a previous run — run Cleanup first if needed."),
            LogTag::warn);

    source.shutdown_offset = shutdown_offset(source_text, source.file_name);
    source.text = set_play_dates(
        shift_start_times(source_text, request.mockup.start_nudge_secs, request.mockup.end_nudge_secs, log),
        fake_prefix_of(request));
    source.tracks = get_history_tracks(source.text, ALL_TRACKS);
    if (source.tracks.isEmpty()) {
        log(QStringLiteral("no tracks found in NML file."), LogTag::warn);
        return std::nullopt;
    }
    source.clean_names.reserve(source.tracks.size());
    for (const HistoryTrack& t : source.tracks) source.clean_names.append(sanitize_track_name(t.name));
    source.collection = collection_entries(source.text);
    source.real = real_text_finder(source.text, source.collection, source.tracks);
    return source;
}

// "mockup_" and the source's name, with the fake prefix (the fake date and the mockup's end
// time) when one is asked for.
MockupFile mockup_file(const GenerateRequest& request, const Source& source, const LogFn& log) {
    std::optional<QString> prefix = fake_prefix_of(request);
    if (prefix) prefix = mockup_end_time(source.text, *prefix, request.mockup.tracks, source.actual(), source.shutdown_offset, log);
    const QString base = mockup_base_name(source.file_name, prefix);
    // The prefix comes from free-text date fields: it must not lead the mockup into another
    // folder. Checked before any link exists.
    if (base.contains(QLatin1Char('/')))
        throw Failure(QStringLiteral("the fake date gives no valid file name: ") + base);
    return {source.folder + QStringLiteral("/mockup_") + base, prefix};
}

// The method's names for the first tracks (at most AI_CAP), fill-up names for the rest.
std::optional<QStringList> names_from_method(const GenerateRequest& request, const Source& source, const LogFn& log,
                                             NameStock& stock) {
    const int asked = std::min({source.actual(), AI_CAP, request.mockup.tracks});
    QStringList raw_names;
    raw_names.reserve(asked);
    for (int i = 0; i < asked; ++i) raw_names.append(source.tracks.at(i).name);
    const std::optional<QStringList> generated =
        _generate_names(request.names, raw_names, source.clean_names.first(asked), log, stock, request.cancel);
    if (!generated) return std::nullopt;
    return names_for_plays(*generated, source.clean_names, request.mockup.tracks, asked, stock, log);
}

// One name per track of the mockup, on one line (fewer when the names run out); nullopt when
// the method gave the empty result.
std::optional<QStringList> choose_names(const GenerateRequest& request, const Source& source, const LogFn& log) {
    const int actual = source.actual();
    const int n_tracks = request.mockup.tracks;
    if (n_tracks > actual)
        log(QStringLiteral("found %1 tracks — cycling to fill %2.").arg(actual).arg(n_tracks), LogTag::ok);
    else
        log(QStringLiteral("found %1 tracks.").arg(actual), LogTag::ok);

    // One stock for the method and the fill-up, so that no list name shows twice.
    NameStock stock(builtin_name_list(), source.real);
    QStringList names;
    if (request.edited_names && !request.edited_names->isEmpty()) {
        log(QStringLiteral("using edited names from preview."), LogTag::ok);
        names = names_for_plays(*request.edited_names, source.clean_names, n_tracks, n_tracks, stock, log);
    } else {
        std::optional<QStringList> generated = names_from_method(request, source, log, stock);
        if (!generated) return std::nullopt;
        names = std::move(*generated);
    }
    names.resize(std::min<qsizetype>(names.size(), n_tracks));
    for (QString& name : names) name = one_line_name(name);
    // A player finds a streamed track by its address, which only one entry can hold: its
    // later plays show the name of its first.
    QHash<QString, qsizetype> first_stream;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const TraktorKey& key = source.tracks.at(i % actual).key;
        if (!key.is_streamed()) continue;
        const qsizetype first = first_stream.value(key.text(), -1);
        if (first < 0) first_stream.insert(key.text(), i);
        else names[i] = names.at(first);
    }
    return names;
}

// With the option, the links folder of the mockup, which a volume must hold for the keys to
// name it. Without it, no folder: the links go to the music folders. The reason when no
// volume holds it: the job stops.
Result<std::optional<LinksFolder>> links_folder(const GenerateRequest& request, const MockupFile& mockup) {
    if (!request.mockup.own_links_folder) return std::optional<LinksFolder>();
    const QString folder = QFileInfo(mockup.path).absolutePath();
    const std::optional<KeyFolder> history = key_folder(folder);
    if (!history)
        return Reason{QStringLiteral("⚠ links in a folder of their own: no volume in “%1” holds “%2” — nothing generated.")
                          .arg(volume_root(), folder)};
    const QString path = links_folder_for(mockup.path);
    const QString name = QFileInfo(path).fileName();
    return std::optional<LinksFolder>(LinksFolder{path, {history->volume, history->dir + escape_attribute(name) + QStringLiteral("/:")}});
}

// The links folder, made when it is not there yet; true when this run made it.
bool make_links_folder(const LinksFolder& folder) {
    if (QFileInfo(folder.path).isDir()) return false;
    make_folder(folder.path);
    return true;
}

// Each play's link claimed in its folder (or the links folder), none made yet.
QList<PlacedLink> claim_links(const Source& source, const QStringList& names, LinkPlacer& placer) {
    QList<PlacedLink> claims;
    claims.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const HistoryTrack& track = source.tracks.at(i % source.actual());
        const std::optional<QString> real_path = track.key.music_file_path();
        const QString stem = safe_file_name(names.at(i));
        // A key that names no file inside its volume is reported like a missing file.
        if (real_path) claims.append(placer.claim(stem, *real_path));
        else claims.append({LinkOutcome::Missing, link_file_name(stem, link_extension(xml_unescape(track.filename))), {}, {}});
    }
    return claims;
}

// What became of the link named after names[i] beside the audio file of every selected track
// (or in the links folder), one log line each.
Links place_links(const Source& source, const QStringList& names, const QList<PlacedLink>& claims,
                  const LinkPlacer& placer, const std::optional<LinksFolder>& own_folder, const LogFn& log) {
    const int n = static_cast<int>(names.size());
    const int actual = source.actual();
    log(QStringLiteral("\nCreating %1 symlinks...").arg(n), LogTag::section);

    QSet<QString> collection_keys;
    for (const CollectionEntry& entry : source.collection) collection_keys.insert(entry.key);
    Links links;
    QHash<QString, QString> first_link;  // key as written -> the link file name of its first play
    for (int i = 0; i < n; ++i) {
        const HistoryTrack& track = source.tracks.at(i % actual);
        const PlacedLink& link = claims.at(i).path.isEmpty() ? claims.at(i) : placer.placed(claims.at(i).path);

        // The real name as text, as on disk, not as the history escapes it.
        QString line = text::cut_pad(xml_unescape(source.clean_names.at(i % actual)), LOG_COLUMN) +
                       QStringLiteral("  ->  ") + names.at(i);
        if (track.key.is_streamed()) {
            // The service plays the address: there is nothing to link.
            ++links.streamed;
            log(QStringLiteral("  ✓ ") + line + QStringLiteral("  (streamed, needs no link)"), LogTag::ok);
        } else if (link.outcome == LinkOutcome::Created || link.outcome == LinkOutcome::Kept) {
            log(QStringLiteral("  ✓ ") + line, LogTag::ok);
        } else {
            ++(link.outcome == LinkOutcome::Missing ? links.missing : links.not_made);
            if (!link.reason.isEmpty()) line += QStringLiteral("  (") + link.reason + QLatin1Char(')');
            log(QStringLiteral("  ⚠ ") + line, LogTag::warn);
        }

        const QString& written = track.key.text();
        const QString key = track.key.is_streamed() || !own_folder ? track.key.renamed(link.file_name)
                                                                   : own_folder->keys.key(link.file_name);
        if (i < actual) {
            if (!track.key.is_streamed()) {
                links.renames.append(TrackRename{track.filename, written, link.file_name, key});
                links.relocated.insert(xml_unescape(track.key.renamed(link.file_name)));
            }
            const auto first = first_link.constFind(written);
            if (first == first_link.cend()) {
                first_link.insert(written, link.file_name);
                links.tag_names.insert(written, names.at(i));
            } else if (*first != link.file_name && !track.key.is_streamed() && collection_keys.contains(written)) {
                // A player finds a play's track through the entry its key names: a later play
                // of the file under another name needs an entry of its own.
                const QString own_key = track.key.renamed(link.file_name);
                if (!links.tag_names.contains(own_key)) {
                    links.copies.append({written, link.file_name});
                    links.tag_names.insert(own_key, names.at(i));
                }
            }
            links.played_keys.insert(written);
        } else {
            links.extra_keys.append(key);
            links.extra_types.append(track.type);
        }
    }
    if (links.streamed > 0)
        log(QStringLiteral("%1 streamed track(s) kept their address").arg(links.streamed), LogTag::ok);
    return links;
}

// The mockup's text: the source with the fake names in its collection and playlist, and as
// many playlist entries as the mockup has tracks.
QString rewrite(const Source& source, const Links& links, int n, const GenerateRequest& request,
                const std::optional<LinksFolder>& own_folder) {
    // A cut mockup must not show the files it no longer plays, not even in its collection.
    QString text = keep_collection_entries(source.text, links.played_keys);
    text = add_collection_entries(text, links.copies);
    text = set_collection_tags(text, links.tag_names, source.real, request.mockup.no_cover_art);
    text = rename_tracks(text, links.renames);
    if (own_folder) text = relocate_collection_entries(text, links.relocated, own_folder->keys);
    return _set_playlist_entries(text, n, links.extra_keys, links.extra_types);
}

// The record's links: this run's, and those of a mockup of the same name that it replaces.
LinkRecord record_of(const Source& source, const Links& links, const QList<RecordedLink>& taken_on) {
    return {source.file_name, joined_links(links.recorded, taken_on)};
}

// The mockup, its sidecar of fake names and its complete record.
void write_mockup(const MockupFile& mockup, const QString& text, const QStringList& names, const LinkRecord& record,
                  const LogFn& log) {
    if (mockup.prefix) log(QStringLiteral("\nUsing fake prefix: ") + *mockup.prefix, LogTag::ok);
    write_mockup_files(mockup.path, text, names, record);
}

// After a failed job the links this run made go again: only while they are those links, so
// that a file the user has put at such a path meanwhile stays.
// True when every one of them went.
bool take_back_links(const QList<RecordedLink>& made, const LogFn& log) {
    int removed = 0;
    for (const RecordedLink& link : made)
        removed += remove_link(link.link, link.target).outcome == LinkRemoval::removed;
    if (removed > 0) log(QStringLiteral("removed the %1 links this run made.").arg(removed), LogTag::normal);
    return removed == made.size();
}

// The closing lines: the count, what could not be linked, the mockup read back as a player
// shows it and compared with its source, and its path.
void report(const QString& mockup_path, const Source& source, const QStringList& names, const Links& links,
            const GenerateRequest& request, const LogFn& log) {
    const qsizetype n = names.size();
    // A mockup some of whose links could not be made does not play: no ✓ for it.
    if (links.not_made > 0) log(QStringLiteral("\nDone — %1 tracks").arg(n), LogTag::normal);
    else log(QStringLiteral("\n✓ Done — %1 tracks").arg(n), LogTag::ok);
    if (links.missing > 0)
        log(QStringLiteral("⚠  %1 files not found (symlinks skipped)").arg(links.missing), LogTag::warn);
    if (links.not_made > 0) log(QStringLiteral("⚠ %1 links could not be made").arg(links.not_made), LogTag::warn);
    const MockupCheck check = check_mockup(mockup_path, sidecar_path_for(mockup_path), player_view_of_text(source.text),
                                           {names, request.mockup.own_links_folder, request.mockup.no_cover_art}, source.real);
    for (const auto& [message, tag] : mockup_check_lines(check))
        log(message, tag);
    log(QStringLiteral("-> ") + mockup_path, LogTag::path);
}

}  // namespace

std::optional<QString> fake_prefix_of(const GenerateRequest& request) {
    const std::optional<MockupDate>& date = request.mockup.date;
    if (!date) return std::nullopt;
    return fake_prefix(date->year, date->month, date->day, QFileInfo(request.nml_path).fileName());
}

void do_generate(GenerateRequest request, LogQueue& log_q, DoneQueue& done_q) {
    run_job(log_q, done_q, [&](const LogFn& log) -> JobResult {
        // Held to the end: another job's record or links must not be taken for the user's.
        const std::optional<FolderLock> lock = FolderLock::take(QFileInfo(request.nml_path).absolutePath());
        if (!lock) {
            log(FOLDER_LOCKED, LogTag::warn);
            return {};
        }
        // Read once, before anything is cleaned or written: a history that cannot be read, or a
        // nudge it refuses, changes nothing.
        const QString source_text = read_history_file(request.nml_path);
        if (request.mockup.end_nudge_secs < 0)
            if (const Result<void> nudge = check_end_nudge(source_text, request.mockup.end_nudge_secs); !nudge) {
                log(nudge.reason(), LogTag::warn);
                return {};
            }
        if (request.mockup.clean_first != CleanFirst::none &&
            !cleaned_first(request.nml_path, request.mockup.clean_first, log))
            return {};
        const std::optional<Source> source = read_source(request, source_text, log);
        if (!source) return {};
        const MockupFile mockup = mockup_file(request, *source, log);
        if (const Result<void> free = refused_mockup_paths(mockup.path, request.mockup.own_links_folder); !free) {
            log(QStringLiteral("⚠ ") + free.reason() + QStringLiteral(" — nothing generated."), LogTag::warn);
            return {};
        }
        const Result<std::optional<LinksFolder>> own_folder = links_folder(request, mockup);
        if (!own_folder) {
            log(own_folder.reason(), LogTag::warn);
            return {};
        }
        std::optional<QStringList> names;
        try {
            names = choose_names(request, *source, log);
        } catch (const Cancelled&) {
            // Cancelled while a service was asked: no link or file exists yet.
            log(QStringLiteral("generation cancelled — nothing written."), LogTag::warn);
            return {};
        }
        if (!names) return {};

        LinkPlacer placer(recorded_links(source->folder),
                          *own_folder ? std::optional<QString>((*own_folder)->path) : std::nullopt);
        const QList<PlacedLink> claims = claim_links(*source, *names, placer);
        // On disk and synced before anything else: a run cut short at any later point leaves a
        // record that a clean-up follows.
        const QList<RecordedLink> taken_on = begin_record(mockup.path, source->file_name, placer.links());
        const bool made_folder = *own_folder && make_links_folder(**own_folder);
        placer.make_links();
        Links links = place_links(*source, *names, claims, placer, *own_folder, log);
        links.made = placer.made();
        links.recorded = placer.links();
        try {
            write_mockup(mockup, rewrite(*source, links, static_cast<int>(names->size()), request, *own_folder), *names,
                         record_of(*source, links, taken_on), log);
        } catch (const std::exception& e) {
            // Said first, so that the reason stands right under the link lines.
            log(QStringLiteral("Error: ") + describe(e), LogTag::warn);
            const bool all_back = take_back_links(links.made, log);
            if (made_folder) remove_empty_folder((*own_folder)->path);
            // The record in progress lists nothing left once every link went and it took on no
            // earlier mockup's links: it goes too, and the folder is as it was. Otherwise it
            // stays for the clean-up to follow.
            if (all_back && taken_on.isEmpty()) {
                try {
                    remove_file(link_record_path_for(mockup.path));
                } catch (const Failure&) {
                }
            }
            return {};
        }
        report(mockup.path, *source, *names, links, request, log);
        return MockupWritten{mockup.path, links.not_made};
    });
}

}  // namespace quillory
