#pragma once
// A history as a player shows it: each play of its playlist in order, with its start, deck
// and duration, the collection entry its key names, and the file that key reaches on disk.
// Read by an XML reader that shares nothing with the text rules that write a mockup, so that
// comparing two views tells what a player would show differently.

#include "core/history/history_reading.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>
#include <utility>

namespace quillory {

// A file as the disk knows it, through any link: two paths of one file agree here.
struct FileIdentity {
    quint64 device = 0, inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// What a player shows of one collection entry.
class PlayerEntry {
public:
    QString location;  // VOLUME + DIR + FILE of its LOCATION, else its WEBADDRESS; decoded

    // Every attribute of the entry's tag ("TITLE") and of its children ("INFO GENRE"; a
    // child that comes again counts its place: "CUE_V2#2 START"), in file order, decoded.
    QList<std::pair<QStringView, QStringView>> fields() const;
    // The value of one field; absent when the entry has none.
    std::optional<QStringView> field(QStringView name) const;

    // A field named "child name" (or "name" when child is empty).
    void add(QStringView child, QStringView name, QStringView value);
    void done();  // no field follows: the spare room goes

private:
    // Calls visit(name, value) for each field in order while it returns true.
    template <typename Visit>
    void for_each_field(Visit&& visit) const;

    // Names and values, each ended by a NUL (which no XML value holds): one allocation per
    // entry keeps a long collection's view near the size of its text.
    QString fields_;
};

struct PlayerRow {
    PlayType type = PlayType::track;
    QString key;                            // decoded
    QString date, time, deck, duration;     // from its EXTENDEDDATA, as written (empty: none)
    qsizetype entry = -1;                   // into PlayerView::entries; -1: none locates the key
    std::optional<QString> path;            // the file its key names, for a file's key
    std::optional<FileIdentity> file;       // what that path reaches: none when nothing is there
    bool linked = false;                    // the path is a symbolic link
};

// A PLAYLIST element: what its ENTRIES says and the ENTRY elements it holds.
struct PlaylistCount {
    qint64 line = 0;
    QString declared;
    qsizetype held = 0;
};

struct PlayerView {
    QList<PlayerRow> rows;
    QList<PlayerEntry> entries;        // of the collection, in file order
    bool has_collection = false;
    QList<PlaylistCount> playlists;
    QString error;                     // why the text is not well-formed; empty when it is

    const PlayerEntry* entry_of(const PlayerRow& row) const { return row.entry < 0 ? nullptr : &entries.at(row.entry); }
};

// The view of a history read from device in one pass; a play's key finds the first entry
// located at it.
PlayerView read_player_view(QIODevice& device);
PlayerView player_view_of_text(const QString& text);

// What a file's key reaches on disk; none for an address, a key that names no file, or a
// path where nothing is.
std::optional<FileIdentity> file_identity(const QString& path);

}  // namespace quillory
