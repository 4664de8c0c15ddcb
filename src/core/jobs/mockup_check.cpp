#include "core/jobs/mockup_check.h"

#include "core/history/history_reading.h"
#include "core/history/playlist_rewrite.h"
#include "core/history/traktor_key.h"
#include "core/failure.h"
#include "core/jobs/folder_listing.h"
#include "core/text/utf8_file.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QXmlStreamReader>
#include <filesystem>

namespace quillory {

namespace {

// Problem lines beyond this many are only counted.
constexpr qsizetype SHOWN_PROBLEMS = 5;

namespace fs = std::filesystem;

// The file that a file's key plays: through a link that is there, to a file that is there.
// Two system calls, nothing more: this runs once per key of a long history.
std::optional<QString> linked_file(const TraktorKey& key) {
    const std::optional<QString> path = key.music_file_path();
    if (!path) return std::nullopt;
    const fs::path link = native_path(*path);
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(link, ec)) || !fs::exists(fs::status(link, ec))) return std::nullopt;
    return path;
}

// Whether the link leads to the very file (not a copy, not a namesake): the same file on the
// same disk.
bool same_file(const QString& link, const QString& file) {
    std::error_code ec;
    return !file.isEmpty() && fs::equivalent(native_path(link), native_path(file), ec);
}

QString file_reached(const QString& link) {
    std::error_code ec;
    const fs::path reached = fs::canonical(native_path(link), ec);
    return ec ? link : from_native(reached);
}

// The texts of a collection entry that a player shows, beside TITLE and ARTIST and every
// INFO text: by element.
const QHash<QStringView, QLatin1String>& shown_texts() {
    static const QHash<QStringView, QLatin1String> texts = {
        {u"LOCATION", QLatin1String("FILE")},
        {u"ALBUM", QLatin1String("TITLE")},
    };
    return texts;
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

class Reader {
public:
    Reader(const text::RealTextFinder& real, const QList<OwnPlay>& own, const QSet<QString>& listed_keys,
           MockupCheck& check)
        : real_(real), own_(own), listed_keys_(listed_keys), check_(check) {}

    void start(QXmlStreamReader& xml) {
        const QStringView name = xml.name();
        const QXmlStreamAttributes attrs = xml.attributes();
        if (name == u"COLLECTION") {
            in_collection_ = true;
            has_collection_ = true;
        } else if (name == u"PLAYLISTS") {
            in_playlists_ = true;
        } else if (in_playlists_ && name == u"PLAYLIST") {
            playlist_ = Playlist{attrs.value(QLatin1String("ENTRIES")).toString(), 0, xml.lineNumber()};
        } else if (playlist_ && name == u"ENTRY") {
            ++playlist_->held;
            ++check_.entries;
        } else if (playlist_ && name == u"PRIMARYKEY" &&
                   play_type(attrs.value(QLatin1String("TYPE")), attrs.value(QLatin1String("KEY")))) {
            const QString key = attrs.value(QLatin1String("KEY")).toString();
            const Play& play = play_of(key);
            const OwnPlay* own = plays_ < own_.size() ? &own_.at(plays_) : nullptr;
            if (play.streamed) ++check_.streamed;
            if (play.streamed ? !(own && own->streamed && own->target == key) : !play.reaches)
                check_.problems.append(QStringLiteral("entry %1 cannot be played: ").arg(check_.entries) + key);
            else if (!play.streamed && !(own && !own->streamed && same_file(*play.reaches, own->target)))
                check_.problems.append(QStringLiteral("entry %1 plays “%2” instead of “%3”")
                                           .arg(check_.entries)
                                           .arg(file_reached(*play.reaches), own ? own->target : QString()));
            if (listed_keys_.contains(key)) listed_plays_.append({check_.entries, key});
            ++plays_;
            if (!first_play_.contains(key)) first_play_.insert(key, plays_);
            // A streamed track keeps its address, which names no file.
            for (const QString& real : real_.found_in(play.file_name)) shows(plays_, real);
            // Each real text that the key's folders show is said once, at its first play. A link
            // beside its real file shows the real folders; a folder of the links' own hides them.
            if (!play.folder.isEmpty() && !folders_seen_.contains(play.folder)) {
                folders_seen_.insert(play.folder);
                const bool beside = own && !own->streamed && play.reaches &&
                                    QFileInfo(*play.reaches).path() == QFileInfo(own->target).path();
                const QString hint = beside ? QStringLiteral(" — “links in a folder of their own” hides it") : QString();
                for (const QStringView folder : own_folders(play.folder))
                    for (const QString& real : real_.found_in(folder))
                        if (!folder_texts_.contains(real)) {
                            folder_texts_.insert(real);
                            folder_problems_.append(
                                QStringLiteral("the folder of name %1 shows the real “%2”").arg(plays_).arg(real) + hint);
                        }
            }
        } else if (in_collection_ && name == u"ENTRY") {
            entry_ = CollectionTexts{++collection_entries_, {}, {}};
            for (const QLatin1String attribute : {QLatin1String("TITLE"), QLatin1String("ARTIST")})
                entry_->found += real_.found_in(attrs.value(attribute));
        } else if (entry_ && name == u"INFO") {
            for (const QXmlStreamAttribute& attribute : attrs) entry_->found += real_.found_in(attribute.value());
        } else if (entry_ && shown_texts().contains(name)) {
            entry_->found += real_.found_in(attrs.value(shown_texts().value(name)));
            if (name == u"LOCATION") {
                // A streamed track's entry is located by its address alone.
                entry_->key = attrs.value(QLatin1String("VOLUME")).toString() +
                              attrs.value(QLatin1String("DIR")).toString() + attrs.value(QLatin1String("FILE")).toString();
                if (entry_->key.isEmpty()) entry_->key = attrs.value(QLatin1String("WEBADDRESS")).toString();
                located_keys_.insert(entry_->key);
            }
        }
    }

    void end(QStringView name) {
        if (entry_ && name == u"ENTRY") {
            entry_->found.removeDuplicates();
            if (!entry_->found.isEmpty()) collection_found_.append(*entry_);
            entry_.reset();
        } else if (name == u"COLLECTION") {
            in_collection_ = false;
        } else if (name == u"PLAYLISTS") {
            in_playlists_ = false;
        } else if (playlist_ && name == u"PLAYLIST") {
            if (playlist_->declared != QString::number(playlist_->held))
                check_.problems.append(QStringLiteral("PLAYLIST at line %1 says ENTRIES=\"%2\" but holds %3 entries")
                                           .arg(playlist_->line)
                                           .arg(playlist_->declared)
                                           .arg(playlist_->held));
            playlist_.reset();
        }
    }

    // Plays are resolved through the collection by location, wherever the collection stands.
    // The sidecar's line k is the name of play k. The real texts found come last, by name.
    void finish(const QStringList& sidecar) {
        if (has_collection_)
            for (const auto& [entry, key] : listed_plays_)
                if (!located_keys_.contains(key))
                    check_.problems.append(QStringLiteral("entry %1 has no collection entry: ").arg(entry) + key);
        for (qsizetype i = 0; i < sidecar.size(); ++i)
            for (const QString& real : real_.found_in(sidecar.at(i))) shows(i + 1, real);
        for (const CollectionTexts& entry : collection_found_) {
            const qsizetype play = first_play_.value(entry.key, 0);
            for (const QString& real : entry.found) {
                if (play > 0) shows(play, real);
                else check_.problems.append(QStringLiteral("collection entry %1 shows the real “%2”").arg(entry.number).arg(real));
            }
        }
        for (auto it = shown_.cbegin(); it != shown_.cend(); ++it)
            for (const QString& real : it.value())
                check_.problems.append(QStringLiteral("name %1 shows the real “%2”").arg(it.key()).arg(real));
        // Last: a name can be edited, a folder only moved.
        check_.problems += folder_problems_;
    }

private:
    // What a play's key tells, read once per key: a file is often played twice.
    struct Play {
        bool streamed = false;
        std::optional<QString> reaches;  // the link of a file's key that leads to a file
        QString file_name;  // decoded; none for an address, which the mockup keeps
        QString folder;     // volume and folders, decoded; none for an address
    };

    const Play& play_of(const QString& key) {
        if (const auto it = keys_.constFind(key); it != keys_.cend()) return *it;
        // The reader has decoded the key; the key rules read it as written in the file.
        const TraktorKey written(escape_attribute(key));
        Play play;
        play.streamed = written.is_streamed();
        if (!play.streamed) {
            play.reaches = linked_file(written);
            play.file_name = xml_unescape(written.file_name());
            play.folder = xml_unescape(QStringView(written.text()).chopped(written.file_name().size()));
        }
        return *keys_.insert(key, play);
    }

    struct Playlist {
        QString declared;
        qsizetype held = 0;
        qint64 line = 0;
    };
    // The real texts that one collection entry shows, and the file it locates.
    struct CollectionTexts {
        qsizetype number = 0;
        QString key;
        QStringList found;
    };

    void shows(qsizetype name, const QString& real) {
        QStringList& found = shown_[name];
        if (!found.contains(real)) found.append(real);
    }

    const text::RealTextFinder& real_;
    const QList<OwnPlay>& own_;
    const QSet<QString>& listed_keys_;
    MockupCheck& check_;
    qsizetype plays_ = 0;
    QHash<QString, qsizetype> first_play_;  // key -> number of its first play
    qsizetype collection_entries_ = 0;
    std::optional<CollectionTexts> entry_;
    QList<CollectionTexts> collection_found_;
    QMap<qsizetype, QStringList> shown_;  // name number -> the real texts it shows
    QSet<QString> folders_seen_;
    QSet<QString> folder_texts_;  // the real texts a folder was found to show
    QStringList folder_problems_;
    bool in_collection_ = false;
    bool has_collection_ = false;
    QSet<QString> located_keys_;                         // VOLUME + DIR + FILE of each collection entry
    QList<std::pair<qsizetype, QString>> listed_plays_;  // entry number and key
    bool in_playlists_ = false;
    std::optional<Playlist> playlist_;
    QHash<QString, Play> keys_;  // by key
};

}  // namespace

MockupCheck check_mockup(const QString& mockup_path, const QString& sidecar_path, const text::RealTextFinder& real,
                         const QList<OwnPlay>& own, const QSet<QString>& listed_keys) {
    MockupCheck check;
    QFile file(mockup_path);
    if (!file.open(QIODevice::ReadOnly)) {
        check.problems.append(QStringLiteral("cannot read it back: ") + file.errorString());
        return check;
    }
    QXmlStreamReader xml(file.readAll());
    Reader reader(real, own, listed_keys, check);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) reader.start(xml);
        else if (token == QXmlStreamReader::EndElement) reader.end(xml.name());
    }
    QStringList sidecar;
    try {
        sidecar = read_utf8_file(sidecar_path).split(QLatin1Char('\n'));
    } catch (const Failure& e) {
        check.problems.append(QStringLiteral("cannot read the sidecar back: ") + e.description());
    }
    reader.finish(sidecar);
    if (xml.hasError())
        check.problems.prepend(QStringLiteral("not well-formed: %1 (line %2, column %3)")
                                   .arg(xml.errorString())
                                   .arg(xml.lineNumber())
                                   .arg(xml.columnNumber()));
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
