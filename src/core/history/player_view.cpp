/*
 * Streams a history's XML once and turns its tags into collection entries and playlist rows.
 * read_view pulls the tokens and hands start and end tags to ViewReader, which knows its place by
 * depth and a few open-element states and fills the PlayerView. A row's path and disk identity are
 * looked up as its key is read, but its entry index waits for finish(), after the last token. An
 * entry's attributes are packed into one string, which the field methods split again on demand.
 * Text that breaks off or is malformed keeps what was read before the error.
 */
#include "core/history/player_view.h"

#include "core/history/playlist_rewrite.h"
#include "core/history/traktor_key.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <sys/stat.h>

namespace quillory {

template <typename Visit>
void PlayerEntry::for_each_field(Visit&& visit) const {
    const QStringView all(fields_);
    // Each round takes one name and value: for TITLE, NUL, Foo, NUL the name ends at 5, the value
    // at 9, and the next pair starts at 10.
    for (qsizetype at = 0; at < all.size();) {
        const qsizetype name_end = all.indexOf(QChar(0), at);
        const qsizetype value_end = name_end < 0 ? -1 : all.indexOf(QChar(0), name_end + 1);
        if (value_end < 0) break;
        if (!visit(all.sliced(at, name_end - at), all.sliced(name_end + 1, value_end - name_end - 1))) break;
        at = value_end + 1;
    }
}

// The views point into fields_, so they hold only until the entry is changed or destroyed.
QList<std::pair<QStringView, QStringView>> PlayerEntry::fields() const {
    QList<std::pair<QStringView, QStringView>> out;
    for_each_field([&](QStringView name, QStringView value) {
        out.append({name, value});
        return true;
    });
    return out;
}

std::optional<QStringView> PlayerEntry::field(QStringView name) const {
    // Looked up without the list of all fields: a check asks a few of every entry.
    std::optional<QStringView> found;
    for_each_field([&](QStringView n, QStringView value) {
        if (n == name) found = value;
        // Returning false ends the walk at the first match, so of two fields with one name the
        // earlier counts.
        return !found;
    });
    return found;
}

void PlayerEntry::done() { fields_.squeeze(); }

// The 3 in the reserve is the space after the child's name and the two NULs.
void PlayerEntry::add(QStringView child, QStringView name, QStringView value) {
    // A long value is taken in one step, not by doubling.
    if (value.size() > fields_.size()) fields_.reserve(fields_.size() + child.size() + name.size() + value.size() + 3);
    // The reader may pass on a NUL that a broken file holds; it must not read as a separator.
    const auto append = [this](QStringView text) {
        if (!text.contains(QChar(0))) fields_ += text;
        else fields_ += text.toString().replace(QChar(0), QChar::ReplacementCharacter);
    };
    if (!child.isEmpty()) {
        append(child);
        fields_ += QLatin1Char(' ');
    }
    append(name);
    fields_ += QChar(0);
    append(value);
    fields_ += QChar(0);
}

// stat follows symbolic links, so a link and its target give the same identity. A failure of any
// kind, not just a missing file, gives none.
std::optional<FileIdentity> file_identity(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

namespace {

// Keeps a reference to the view, which must outlive it. start and end must be called for every
// element, or depth_ no longer matches the tags.
class ViewReader {
public:
    explicit ViewReader(PlayerView& view) : view_(view) {}

    void start(const QXmlStreamReader& xml) {
        const QStringView name = xml.name();
        const QXmlStreamAttributes attrs = xml.attributes();
        // Raised before the branches and lowered at the very end of end(), so an element sees the
        // same depth at both of its tags.
        ++depth_;
        if (name == u"COLLECTION" && !in_playlists_) {
            collection_depth_ = depth_;
            view_.has_collection = true;
        } else if (collection_depth_ && name == u"ENTRY" && !entry_) {
            entry_ = PlayerEntry();
            entry_depth_ = depth_;
            children_.clear();
            for (const QXmlStreamAttribute& a : attrs) entry_->add({}, a.qualifiedName(), a.value());
        } else if (entry_) {
            // A child that comes again (a cue point, a stem) is told apart by its place.
            const int seen = ++children_[name.toString()];
            const QString child = seen == 1 ? name.toString() : name.toString() + QLatin1Char('#') + QString::number(seen);
            for (const QXmlStreamAttribute& a : attrs) entry_->add(child, a.qualifiedName(), a.value());
            // A later LOCATION counts only while the location is still empty.
            if (name == u"LOCATION" && entry_->location.isEmpty()) {
                entry_->location = attrs.value(QLatin1String("VOLUME")).toString() + attrs.value(QLatin1String("DIR")).toString() +
                                   attrs.value(QLatin1String("FILE")).toString();
                // A streamed track's entry is located by its address alone.
                if (entry_->location.isEmpty()) entry_->location = attrs.value(QLatin1String("WEBADDRESS")).toString();
            }
        } else if (name == u"PLAYLISTS") {
            in_playlists_ = true;
        } else if (in_playlists_ && name == u"PLAYLIST") {
            playlist_ = PlaylistCount{xml.lineNumber(), attrs.value(QLatin1String("ENTRIES")).toString(), 0};
        } else if (playlist_ && name == u"ENTRY") {
            // Counts each entry of the playlist, even one whose key gives no row, so held can
            // exceed the rows added.
            ++playlist_->held;
            // Without this, an EXTENDEDDATA of an entry that gives no row could overwrite the
            // previous play's start and deck.
            row_.reset();
        } else if (playlist_ && name == u"PRIMARYKEY" && !row_) {
            const QStringView key = attrs.value(QLatin1String("KEY"));
            if (const std::optional<PlayType> type = play_type(attrs.value(QLatin1String("TYPE")), key)) {
                PlayerRow row;
                row.type = *type;
                row.key = key.toString();
                reach(row);
                view_.rows.append(std::move(row));
                // An index, not a pointer, because a later append may move the rows.
                row_ = view_.rows.size() - 1;
            }
        } else if (row_ && name == u"EXTENDEDDATA") {
            PlayerRow& row = view_.rows[*row_];
            row.date = attrs.value(QLatin1String("STARTDATE")).toString();
            row.time = attrs.value(QLatin1String("STARTTIME")).toString();
            row.deck = attrs.value(QLatin1String("DECK")).toString();
            row.duration = attrs.value(QLatin1String("DURATION")).toString();
        }
    }

    void end(QStringView name) {
        // The entry is closed by depth, not by name, so an ENTRY nested inside it does not end it
        // early.
        if (entry_ && depth_ == entry_depth_) {
            entry_->done();
            view_.entries.append(std::move(*entry_));
            entry_.reset();
        } else if (collection_depth_ && depth_ == collection_depth_) {
            collection_depth_ = 0;
        } else if (name == u"PLAYLISTS") {
            in_playlists_ = false;
        } else if (playlist_ && name == u"PLAYLIST") {
            view_.playlists.append(*playlist_);
            playlist_.reset();
        } else if (playlist_ && name == u"ENTRY") {
            row_.reset();
        }
        --depth_;
    }

    // Each play finds the first entry located at its key, wherever the collection stands.
    void finish() {
        QHash<QString, qsizetype> located;
        // The contains test keeps the first entry of a location; insert alone would replace it
        // with a later one.
        for (qsizetype i = 0; i < view_.entries.size(); ++i)
            if (!located.contains(view_.entries.at(i).location)) located.insert(view_.entries.at(i).location, i);
        for (PlayerRow& row : view_.rows) row.entry = located.value(row.key, -1);
    }

private:
    // What a file's key reaches, asked once per key: a file is often played twice.
    void reach(PlayerRow& row) {
        // A streamed play has no file on disk, so path, file and linked keep their defaults.
        if (row.type == PlayType::streamed) return;
        if (const auto it = reached_.constFind(row.key); it != reached_.cend()) {
            row.path = it->path;
            row.file = it->file;
            row.linked = it->linked;
            return;
        }
        // The reader has decoded the key; the key rules read it as written in a file.
        row.path = TraktorKey(escape_attribute(row.key)).music_file_path();
        if (row.path) {
            row.file = file_identity(*row.path);
            struct stat st {};
            // lstat looks at the link itself where file_identity looks through it: a link whose
            // target is gone has linked true and no file.
            row.linked = ::lstat(QFile::encodeName(*row.path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
        }
        // A key that gives no path is remembered too. The row holds no date, time or deck yet, as
        // those come with EXTENDEDDATA.
        reached_.insert(row.key, row);
    }

    PlayerView& view_;
    int depth_ = 0;
    // 0 means outside the collection; an open element has a depth of at least 1.
    int collection_depth_ = 0;
    std::optional<PlayerEntry> entry_;
    int entry_depth_ = 0;
    QHash<QString, int> children_;
    bool in_playlists_ = false;
    std::optional<PlaylistCount> playlist_;
    // The current play's index in view_.rows; empty until its key has been accepted.
    std::optional<qsizetype> row_;
    QHash<QString, PlayerRow> reached_;  // by key
};

}  // namespace

namespace {

// more() gives the reader the next piece of the text, false when there is none.
template <typename More>
PlayerView read_view(QXmlStreamReader& xml, More&& more) {
    PlayerView view;
    ViewReader reader(view);
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // Must come before the next test, since running out of text also counts as an error there.
        // The reader resumes from this one error once more data is added; when more() has none,
        // the error stands.
        if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && more()) continue;
        if (xml.atEnd() || xml.hasError()) break;
        if (token == QXmlStreamReader::StartElement) reader.start(xml);
        else if (token == QXmlStreamReader::EndElement) reader.end(xml.name());
    }
    // Runs after an error too, so the rows read so far still find their entries.
    reader.finish();
    if (xml.hasError())
        view.error = QStringLiteral("%1 (line %2, column %3)").arg(xml.errorString()).arg(xml.lineNumber()).arg(xml.columnNumber());
    return view;
}

}  // namespace

PlayerView read_player_view(QIODevice& device) {
    QXmlStreamReader xml(&device);
    // The reader fetches from the device by itself, so there is nothing to feed.
    return read_view(xml, [] { return false; });
}

PlayerView player_view_of_text(const QString& text) {
    // Fed in pieces, so that a long history is not copied whole once more.
    constexpr qsizetype PIECE = qsizetype(1) << 16;
    QXmlStreamReader xml;
    qsizetype fed = 0;
    const auto more = [&] {
        if (fed >= text.size()) return false;
        // A text of 150000 units goes in as 65536, 65536 and 18928, unless a surrogate pair shifts
        // a cut by one.
        qsizetype n = std::min(PIECE, text.size() - fed);
        // Half a pair cannot be written in UTF-8 and would be lost as a replacement character in
        // each piece.
        if (fed + n < text.size() && text[fed + n - 1].isHighSurrogate()) --n;  // a code point stays whole
        xml.addData(QStringView(text).sliced(fed, n).toUtf8());
        fed += n;
        return true;
    };
    more();
    return read_view(xml, more);
}

}  // namespace quillory
