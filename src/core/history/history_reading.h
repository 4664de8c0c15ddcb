#pragma once
// Reading a Traktor history file: literal patterns on fixed attribute names, no XML parser,
// so that every character we do not change stays as it was.

#include "core/history/traktor_key.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <limits>
#include <optional>

namespace quillory {

// Pass as n to get_history_tracks to mean "all tracks", however many.
inline constexpr int ALL_TRACKS = std::numeric_limits<int>::max();

// The kind of a play. Its text, the primary key's TYPE, is read and written only here and in
// the playlist rewrite: "STEM" for a stem file, "TRACK" for a track file and for a track
// streamed from a service (its key a web address).
enum class PlayType { track, stem, streamed };
// The TYPE a play of that kind is written with.
QString play_type_text(PlayType type);
// The kind of the play whose primary key reads TYPE="type" KEY="key"; none for another TYPE.
std::optional<PlayType> play_type(QStringView type, QStringView key);

// A play: a playlist entry whose primary key is of type "TRACK" or "STEM" (a stem file).
struct HistoryTrack {
    QString name;      // the key's display name; a streamed track's from its collection entry
    QString filename;  // last piece of the key
    TraktorKey key;    // KEY attribute as written
    PlayType type = PlayType::track;
};

// Stretch [start, end) of a text, in UTF-16 indexes.
struct TextSpan {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype size() const { return end - start; }
};

// The folder under which volumes are mounted: QUILLORY_VOLUME_ROOT, else "/Volumes".
QString volume_root();

// Whole history file as text, line ends as LF, BOM kept. Throws Failure.
QString read_history_file(const QString& path);

// Plays in file order, at most n of them.
QList<HistoryTrack> get_history_tracks(QStringView content, int n);
// The same plays as views into content, for scans that need no names.
struct PlayView {
    PlayType type;
    QStringView key;
};
QList<PlayView> history_plays(QStringView content, int n);
// Whether a playlist entry (from playlist_entries) is a play.
bool is_play_entry(QStringView entry);

// Text with its XML character and entity references decoded, in one pass.
QString xml_unescape(QStringView text);

// A collection entry that names its file, or its streamed track, by a LOCATION element.
struct CollectionEntry {
    QString key;        // VOLUME + DIR + FILE as written, else WEBADDRESS: the key of its plays
    TextSpan element;   // from "<ENTRY " to the end of its "</ENTRY>" (or the next entry)
    TextSpan start_tag; // the "<ENTRY …>" tag that carries TITLE and ARTIST
    std::optional<TextSpan> title, artist;  // where the attribute values stand, if present
    std::optional<TextSpan> file;           // where LOCATION's FILE value stands, if present
    std::optional<TextSpan> volume, dir;    // where LOCATION's VOLUME and DIR values stand
};
// The entries between "<COLLECTION" and "</COLLECTION>", in file order.
QList<CollectionEntry> collection_entries(QStringView content);
// Where the tag that starts at text[start] ends: its ">", the first one outside the quoted
// attribute values (Traktor writes ">" unescaped inside them: COMMENT="->Risingson"); -1
// when it does not end.
qsizetype tag_end(QStringView text, qsizetype start);
// Where the value of name (as u"TITLE=\"") stands inside a tag of text, as written. The name
// must follow white space outside the values, so that TITLE does not match inside another
// attribute's name or value.
std::optional<TextSpan> tag_attribute(QStringView text, TextSpan tag, QStringView name);

// From the first "<PLAYLISTS>" to the end of the last "</PLAYLISTS>".
std::optional<TextSpan> playlist_section(QStringView content);
// Whether the playlist section holds Traktor's play history: a PLAYLIST of TYPE "PROTOCOL".
// A collection or playlist export holds lists only.
bool holds_play_history(QStringView content);
// Entries of a section, spans relative to the view passed in.
QList<TextSpan> playlist_entries(QStringView section);

QList<qint64> start_times(QStringView text);
// Where the digits of each start time stand, in order of appearance.
QList<TextSpan> start_time_spans(QStringView text);
// Throws Failure for a value of digits and points that is no number.
QList<double> durations(QStringView text);
std::optional<qint64> first_start_time(QStringView text);
std::optional<QString> start_date(QStringView text);
std::optional<int> entry_deck(QStringView entry);
qsizetype entry_count(QStringView text);

struct HistoryStamp {
    QString year, month, day, hour, minute, second;  // as written
    qsizetype start = 0;                             // position in the base name
    qsizetype length = 0;
    qint64 time_of_day() const;                      // h * 3600 + m * 60 + s
};

// First history stamp in a base name, matched without regard to case.
std::optional<HistoryStamp> history_stamp(const QString& base_name);
// Every history stamp in a text, left to right.
QList<HistoryStamp> history_stamps(const QString& text, Qt::CaseSensitivity cs);

}  // namespace quillory
