#include "core/jobs/mockup_check.h"

#include "core/history/history_reading.h"
#include "core/history/playlist_rewrite.h"
#include "core/text/artist_title.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <filesystem>

namespace quillory {

namespace {

// Problem lines beyond this many are only counted.
constexpr qsizetype SHOWN_PROBLEMS = 5;

bool is_play_type(QStringView type) { return type == u"TRACK" || type == u"STEM"; }

// A key leads to a link that plays when the link is there and its target too. Each key is
// looked at on disk once.
bool plays(const QString& key, QHash<QString, bool>& checked) {
    if (const auto it = checked.constFind(key); it != checked.cend()) return *it;
    bool ok = false;
    // The reader has decoded the key; the path rules read it as written in the file.
    if (const std::optional<QString> path = music_file_path(escape_attribute(key))) {
        // Two system calls, nothing more: this runs once per entry of a long history.
        const std::filesystem::path native(QFile::encodeName(*path).toStdString());
        std::error_code ec;
        ok = std::filesystem::is_symlink(std::filesystem::symlink_status(native, ec)) &&
             std::filesystem::exists(std::filesystem::status(native, ec));
    }
    checked.insert(key, ok);
    return ok;
}

QString last_piece(const QString& key) {
    const qsizetype sep = key.lastIndexOf(QLatin1String("/:"));
    return sep < 0 ? key : key.mid(sep + 2);
}

class Reader {
public:
    Reader(const RealNames& real, const QSet<QString>& listed_keys, MockupCheck& check)
        : real_(real), listed_keys_(listed_keys), check_(check) {}

    void start(QXmlStreamReader& xml) {
        const QStringView name = xml.name();
        const QXmlStreamAttributes attrs = xml.attributes();
        if (const QStringView value = attrs.value(QLatin1String("FILE")); !value.isEmpty()) {
            if (const QString file = value.toString(); real_.file_names.contains(file))
                check_.problems.append(QStringLiteral("real file name left: ") + file);
        }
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
        } else if (playlist_ && name == u"PRIMARYKEY" && is_play_type(attrs.value(QLatin1String("TYPE")))) {
            const QString key = attrs.value(QLatin1String("KEY")).toString();
            if (!plays(key, link_checked_))
                check_.problems.append(QStringLiteral("entry %1 cannot be played: ").arg(check_.entries) + key);
            if (listed_keys_.contains(key)) listed_plays_.append({check_.entries, key});
            if (const QString file = last_piece(key); real_.file_names.contains(file))
                check_.problems.append(QStringLiteral("real file name left in a key: ") + file);
        } else if (in_collection_ && name == u"ENTRY") {
            const std::pair pair{attrs.value(QLatin1String("TITLE")).toString(), attrs.value(QLatin1String("ARTIST")).toString()};
            if (real_.title_artist.contains(pair))
                check_.problems.append(QStringLiteral("real title and artist left: ") + pair.second +
                                       text::ARTIST_TITLE_SEPARATOR + pair.first);
        } else if (in_collection_ && name == u"LOCATION") {
            located_keys_.insert(attrs.value(QLatin1String("VOLUME")).toString() +
                                 attrs.value(QLatin1String("DIR")).toString() + attrs.value(QLatin1String("FILE")).toString());
        }
    }

    void end(QStringView name) {
        if (name == u"COLLECTION") {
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
    void finish() {
        if (!has_collection_) return;
        for (const auto& [entry, key] : listed_plays_)
            if (!located_keys_.contains(key))
                check_.problems.append(QStringLiteral("entry %1 has no collection entry: ").arg(entry) + key);
    }

private:
    struct Playlist {
        QString declared;
        qsizetype held = 0;
        qint64 line = 0;
    };
    const RealNames& real_;
    const QSet<QString>& listed_keys_;
    MockupCheck& check_;
    bool in_collection_ = false;
    bool has_collection_ = false;
    QSet<QString> located_keys_;                         // VOLUME + DIR + FILE of each collection entry
    QList<std::pair<qsizetype, QString>> listed_plays_;  // entry number and key
    bool in_playlists_ = false;
    std::optional<Playlist> playlist_;
    QHash<QString, bool> link_checked_;  // key -> whether it plays; a file is often played twice
};

}  // namespace

MockupCheck check_mockup(const QString& mockup_path, const RealNames& real, const QSet<QString>& listed_keys) {
    MockupCheck check;
    QFile file(mockup_path);
    if (!file.open(QIODevice::ReadOnly)) {
        check.problems.append(QStringLiteral("cannot read it back: ") + file.errorString());
        return check;
    }
    QXmlStreamReader xml(file.readAll());
    Reader reader(real, listed_keys, check);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) reader.start(xml);
        else if (token == QXmlStreamReader::EndElement) reader.end(xml.name());
    }
    reader.finish();
    if (xml.hasError())
        check.problems.prepend(QStringLiteral("not well-formed: %1 (line %2, column %3)")
                                   .arg(xml.errorString())
                                   .arg(xml.lineNumber())
                                   .arg(xml.columnNumber()));
    return check;
}

QList<std::pair<QString, LogTag>> mockup_check_lines(const MockupCheck& check) {
    if (check.problems.isEmpty())
        return {{QStringLiteral("✓ mockup checked: %1 entries, all playable, no real names").arg(check.entries),
                 LogTag::ok}};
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
