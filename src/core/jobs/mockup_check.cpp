#include "core/jobs/mockup_check.h"

#include "core/failure.h"
#include "core/history/history_reading.h"
#include "core/history/playlist_rewrite.h"
#include "core/history/time_rewrite.h"
#include "core/history/traktor_key.h"
#include "core/jobs/folder_listing.h"
#include "core/text/artist_title.h"
#include "core/text/utf8_file.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <filesystem>

namespace quillory {

namespace {

// Problem lines beyond this many are only counted.
constexpr qsizetype SHOWN_PROBLEMS = 5;

namespace fs = std::filesystem;

QString file_reached(const QString& link) {
    std::error_code ec;
    const fs::path reached = fs::canonical(native_path(link), ec);
    return ec ? link : from_native(reached);
}

// The fields of a collection entry that may show a track's name: TITLE and ARTIST, the
// location's FILE, the album's TITLE and every INFO text.
bool shows_names(QStringView field) {
    return field == u"TITLE" || field == u"ARTIST" || field == u"LOCATION FILE" || field == u"ALBUM TITLE" ||
           field.startsWith(u"INFO ");
}

// A folder's name as it is compared, as the Finder shows it: "Media.localized" is "Media".
QString folder_name(QStringView folder) {
    const QStringView localized = u".localized";
    if (folder.endsWith(localized, Qt::CaseInsensitive)) folder.chop(localized.size());
    return text::folded_words(folder);
}

// The folders of a Mac's disk and of a user's home that lead to the music: they name no
// track, though a played title may read "Music".
const QSet<QString>& standard_folders() {
    static const QSet<QString> set = [] {
        QSet<QString> names;
        for (const char* name : {"Users", "Volumes", "Music", "iTunes", "iTunes Media", "iTunes Music", "Media",
                                 "Documents", "Downloads", "Desktop", "Movies", "Library", "Public", "Shared",
                                 "Applications", "Mobile Documents", "com~apple~CloudDocs", "Dropbox"})
            names.insert(folder_name(QString::fromLatin1(name)));
        return names;
    }();
    return set;
}

// The folders of a key's volume and folders ("V/:F1/:F2/:", decoded) that may name its track:
// those below the volume and the standard folders that lead from it to the music, where the
// folder after Users is the home folder's own name and the one after Volumes a volume's name.
QList<QStringView> own_folders(QStringView folder_text) {
    const QList<QStringView> folders = folder_text.split(u"/:", Qt::SkipEmptyParts);
    qsizetype first = 1;  // past the volume
    while (first < folders.size()) {
        const QString name = folder_name(folders.at(first));
        if (!standard_folders().contains(name)) break;
        first += name == u"users" || name == u"volumes" ? 2 : 1;
    }
    return folders.mid(std::min(first, folders.size()));
}

// The fields a row may show otherwise than its source row: the ones that name the track.
bool is_identifying_field(QStringView field) {
    static constexpr QStringView fields[] = {u"TITLE",         u"ARTIST",       u"ALBUM TITLE",
                                             u"INFO LABEL",    u"INFO REMIXER", u"INFO PRODUCER",
                                             u"INFO MIX",      u"INFO CATALOG_NO", u"INFO COMMENT",
                                             u"LOCATION FILE"};
    return std::find(std::begin(fields), std::end(fields), field) != std::end(fields);
}

QString quoted(QStringView text) { return QStringLiteral("“") + text.toString() + QStringLiteral("”"); }

// Seconds from the start of the Julian calendar, when the date is one; else the time alone.
qint64 start_seconds(const PlayerRow& row) {
    const QDate date = unpacked_date(row.date.toLongLong());
    return (date.isValid() ? date.toJulianDay() * 86400 : 0) + row.time.toLongLong();
}

class Comparison {
public:
    Comparison(const PlayerView& source, const PlayerView& mockup, const MockupPlan& plan,
               const text::RealTextFinder& real)
        : source_(source), mockup_(mockup), plan_(plan), real_(real) {}

    // The first way in which row i (from 0) shows otherwise than its source row; empty when none.
    QString row_problem(qsizetype i) const {
        const PlayerRow& row = mockup_.rows.at(i);
        const qsizetype actual = source_.rows.size();
        const PlayerRow& own = source_.rows.at(i % actual);
        // Named only when it disagrees: most rows do not.
        const auto entry = [i] { return QStringLiteral("entry %1 ").arg(i + 1); };
        if (row.type == PlayType::streamed ? !(own.type == PlayType::streamed && own.key == row.key)
                                           : !(row.linked && row.file))
            return entry() + QStringLiteral("cannot be played: ") + row.key;
        if (row.type != PlayType::streamed && (own.type == PlayType::streamed || !own.file || *own.file != *row.file))
            return entry() + QStringLiteral("plays %1 instead of %2")
                               .arg(quoted(file_reached(*row.path)), quoted(own.path.value_or(own.key)));
        if (const QString p = timing_problem(i, row, own); !p.isEmpty()) return entry() + p;
        const PlayerEntry* shown = mockup_.entry_of(row);
        const PlayerEntry* source_entry = source_.entry_of(own);
        if (!source_entry) return {};
        if (!shown) return entry() + QStringLiteral("has no collection entry — a player shows it without title or tempo");
        // A file played often shows one entry under one name: compared once, so that the cost
        // stays that of the history, not of its plays times its entries.
        const QString& name = i < plan_.names.size() ? plan_.names.at(i) : QString();
        const QString key = QStringLiteral("%1 %2 ").arg(own.entry).arg(row.entry) + name;
        auto it = entry_problems_.find(key);
        if (it == entry_problems_.end()) {
            QString p = name_problem(name, *shown);
            if (p.isEmpty()) p = field_problem(*source_entry, *shown);
            it = entry_problems_.insert(key, p);
        }
        return it->isEmpty() ? QString() : entry() + *it;
    }

private:
    // A row of the history starts, and is played, as its source row; an added one after the row before it.
    QString timing_problem(qsizetype i, const PlayerRow& row, const PlayerRow& own) const {
        if (i >= source_.rows.size()) {
            const PlayerRow& before = mockup_.rows.at(i - 1);
            if (start_seconds(row) <= start_seconds(before))
                return QStringLiteral("starts at %1 %2, not after entry %3 (%4 %5)")
                    .arg(row.date, row.time)
                    .arg(i)
                    .arg(before.date, before.time);
            return {};
        }
        const std::pair<const char*, QString PlayerRow::*> values[] = {{"STARTDATE", &PlayerRow::date},
                                                                       {"STARTTIME", &PlayerRow::time},
                                                                       {"DECK", &PlayerRow::deck},
                                                                       {"DURATION", &PlayerRow::duration}};
        for (const auto& [name, value] : values)
            if (row.*value != own.*value)
                return QStringLiteral("shows %1 %2 instead of %3").arg(QLatin1String(name), quoted(row.*value), quoted(own.*value));
        return {};
    }

    QString name_problem(const QString& name, const PlayerEntry& shown) const {
        const std::optional<text::ArtistTitle> parts = text::split_artist_title(name);
        const QString title = parts ? parts->title : name, artist = parts ? parts->artist : QString();
        const QStringView shown_title = shown.field(u"TITLE").value_or(QStringView());
        const QStringView shown_artist = shown.field(u"ARTIST").value_or(QStringView());
        if (shown_title == title && shown_artist == artist) return {};
        const QString as_shown = shown_artist.isEmpty() ? shown_title.toString() : shown_artist.toString() + QStringLiteral(" - ") + shown_title.toString();
        return QStringLiteral("shows %1 instead of its name %2").arg(quoted(as_shown), quoted(name));
    }

    bool hidden(QStringView field) const {
        if (is_identifying_field(field)) return true;
        if (plan_.links_folder && (field == u"LOCATION DIR" || field == u"LOCATION VOLUME")) return true;
        return plan_.no_cover_art && field == u"INFO COVERARTID";
    }

    QString field_problem(const PlayerEntry& source_entry, const PlayerEntry& shown) const {
        QHash<QStringView, QStringView> fields;
        for (const auto& [name, value] : shown.fields()) fields.insert(name, value);
        for (const auto& [name, value] : source_entry.fields()) {
            const auto it = fields.constFind(name);
            if (hidden(name)) {
                if (it != fields.cend()) fields.erase(it);
                continue;
            }
            if (it == fields.cend()) {
                // A detail that shows a real text goes with the identifying ones.
                const bool detail = name.startsWith(u"ALBUM ") || name.startsWith(u"INFO ");
                if (detail && real_.shows_real_text(value)) continue;
                return QStringLiteral("shows no %1 (%2 in the history)").arg(name.toString(), quoted(value));
            }
            if (*it != value) return QStringLiteral("shows %1 %2 instead of %3").arg(name.toString(), quoted(*it), quoted(value));
            fields.erase(it);
        }
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            if (!hidden(it.key()))
                return QStringLiteral("shows %1 %2, which the history does not").arg(it.key().toString(), quoted(it.value()));
        return {};
    }

    const PlayerView& source_;
    const PlayerView& mockup_;
    const MockupPlan& plan_;
    const text::RealTextFinder& real_;
    // "source entry, mockup entry, name" -> how the mockup's shows otherwise; empty: it does not
    mutable QHash<QString, QString> entry_problems_;
};

// The real texts that the mockup's names, entries and folders show.
class RealTexts {
public:
    RealTexts(const PlayerView& source, const PlayerView& mockup, const text::RealTextFinder& real)
        : source_(source), mockup_(mockup), real_(real) {}

    QStringList problems(const QStringList& sidecar) {
        QHash<qsizetype, qsizetype> first_row;  // entry -> number of the first row that finds it
        QSet<QString> folders_seen;
        for (qsizetype i = 0; i < mockup_.rows.size(); ++i) {
            const PlayerRow& row = mockup_.rows.at(i);
            const qsizetype number = i + 1;
            if (row.entry >= 0 && !first_row.contains(row.entry)) first_row.insert(row.entry, number);
            if (row.type == PlayType::streamed) continue;  // an address is kept: it names no file
            const TraktorKey written(escape_attribute(row.key));
            for (const QString& text : real_.found_in(xml_unescape(written.file_name()))) shows(number, text);
            // Each real text that the key's folders show is said once, at its first row. A link
            // beside its real file shows the real folders; a folder of the links' own hides them.
            const QString folder = xml_unescape(QStringView(written.text()).chopped(written.file_name().size()));
            if (folder.isEmpty() || folders_seen.contains(folder)) continue;
            folders_seen.insert(folder);
            const PlayerRow& own = source_.rows.isEmpty() ? row : source_.rows.at(i % source_.rows.size());
            const bool beside = row.path && own.path && QFileInfo(*row.path).path() == QFileInfo(*own.path).path();
            const QString hint = beside ? QStringLiteral(" — “links in a folder of their own” hides it") : QString();
            for (const QStringView piece : own_folders(folder))
                for (const QString& text : real_.found_in(piece))
                    if (!folder_texts_.contains(text)) {
                        folder_texts_.insert(text);
                        folder_problems_.append(QStringLiteral("the folder of name %1 shows the real “%2”").arg(number).arg(text) + hint);
                    }
        }
        QStringList out;
        for (qsizetype i = 0; i < sidecar.size(); ++i)
            for (const QString& text : real_.found_in(sidecar.at(i))) shows(i + 1, text);
        for (qsizetype e = 0; e < mockup_.entries.size(); ++e) {
            QStringList found;
            for (const auto& [name, value] : mockup_.entries.at(e).fields())
                if (shows_names(name)) found += real_.found_in(value);
            found.removeDuplicates();
            const qsizetype row = first_row.value(e, 0);
            for (const QString& text : found) {
                if (row > 0) shows(row, text);
                else out.append(QStringLiteral("collection entry %1 shows the real “%2”").arg(e + 1).arg(text));
            }
        }
        for (auto it = shown_.cbegin(); it != shown_.cend(); ++it)
            for (const QString& text : it.value()) out.append(QStringLiteral("name %1 shows the real “%2”").arg(it.key()).arg(text));
        // Last: a name can be edited, a folder only moved.
        return out + folder_problems_;
    }

private:
    void shows(qsizetype name, const QString& text) {
        QStringList& found = shown_[name];
        if (!found.contains(text)) found.append(text);
    }

    const PlayerView& source_;
    const PlayerView& mockup_;
    const text::RealTextFinder& real_;
    QMap<qsizetype, QStringList> shown_;  // name number -> the real texts it shows
    QSet<QString> folder_texts_;          // the real texts a folder was found to show
    QStringList folder_problems_;
};

}  // namespace

MockupCheck check_mockup(const QString& mockup_path, const QString& sidecar_path, const PlayerView& source,
                         const MockupPlan& plan, const text::RealTextFinder& real) {
    MockupCheck check;
    QFile file(mockup_path);
    if (!file.open(QIODevice::ReadOnly)) {
        check.problems.append(QStringLiteral("cannot read it back: ") + file.errorString());
        return check;
    }
    const PlayerView mockup = read_player_view(file);
    check.entries = mockup.rows.size();
    for (const PlayerRow& row : mockup.rows) check.streamed += row.type == PlayType::streamed;
    if (!mockup.error.isEmpty()) check.problems.append(QStringLiteral("not well-formed: ") + mockup.error);
    if (mockup.rows.size() != plan.names.size())
        check.problems.append(QStringLiteral("it holds %1 entries instead of %2").arg(mockup.rows.size()).arg(plan.names.size()));
    if (!source.rows.isEmpty()) {
        const Comparison comparison(source, mockup, plan, real);
        for (qsizetype i = 0; i < mockup.rows.size(); ++i)
            if (QString problem = comparison.row_problem(i); !problem.isEmpty()) check.problems.append(std::move(problem));
    }
    for (const PlaylistCount& playlist : mockup.playlists)
        if (playlist.declared != QString::number(playlist.held))
            check.problems.append(QStringLiteral("PLAYLIST at line %1 says ENTRIES=\"%2\" but holds %3 entries")
                                      .arg(playlist.line)
                                      .arg(playlist.declared)
                                      .arg(playlist.held));
    QStringList sidecar;
    try {
        sidecar = read_utf8_file(sidecar_path).split(QLatin1Char('\n'));
    } catch (const Failure& e) {
        check.problems.append(QStringLiteral("cannot read the sidecar back: ") + e.description());
    }
    check.problems += RealTexts(source, mockup, real).problems(sidecar);
    return check;
}

QList<std::pair<QString, LogTag>> mockup_check_lines(const MockupCheck& check) {
    if (check.problems.isEmpty()) {
        const QString streamed = check.streamed > 0 ? QStringLiteral(" (%1 streamed)").arg(check.streamed) : QString();
        return {{QStringLiteral("✓ mockup checked: %1 entries%2, all playable, no real names").arg(QString::number(check.entries), streamed),
                 LogTag::ok}};
    }
    QList<std::pair<QString, LogTag>> lines;
    const QString prefix = QStringLiteral("⚠ mockup check: ");
    for (const QString& problem : check.problems.first(std::min(check.problems.size(), SHOWN_PROBLEMS)))
        lines.append({prefix + problem, LogTag::warn});
    if (check.problems.size() > SHOWN_PROBLEMS)
        lines.append({prefix + QStringLiteral("… and %1 more").arg(check.problems.size() - SHOWN_PROBLEMS),
                      LogTag::warn});
    return lines;
}

}  // namespace quillory
