#pragma once
// Turning a history's text into a mockup's: each track's file and key renamed to its fake
// file name, and the playlist set to the mockup's number of entries. Literal text edits only;
// everything else in the text stays as it was.

#include "core/history/history_reading.h"
#include "core/text/real_text_finder.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace quillory {

// An attribute value as Traktor writes it: & -> &amp;  " -> &quot;  < -> &lt;
QString escape_attribute(const QString& plain);

struct TrackRename {
    QString filename;        // as read from the key, escapes kept
    QString key;             // as read
    QString fake_file_name;  // plain: the name of the link on disk
    QString new_key;         // TraktorKey::renamed
};

// For each track in order: the FILE="filename" of the collection entry whose location is the
// track's key (when still so), else the first FILE="filename" still present, becomes
// FILE="escaped fake file name", then the first KEY="key" becomes KEY="new key".
// Same output as doing exactly that, in time linear in the text and the list.
QString rename_tracks(const QString& content, const QList<TrackRename>& renames);

// The playlist cut to n plays, or lengthened by one synthetic entry per extra key (of the
// play type at the same index of extra_types, a track when absent), and its ENTRIES
// count set to the entries it then holds. Throws Failure when entries are to be added after
// an entry without a deck, or a duration is no number.
QString _set_playlist_entries(const QString& content, int n, const QStringList& extra_keys,
                              const QList<PlayType>& extra_types = {});

// An attribute of a collection entry's ALBUM or INFO tag.
struct TagAttribute {
    QStringView tag;  // u"ALBUM" or u"INFO"
    QString name;
    TextSpan whole;   // the white space before it, the name, the value and its closing quote
    TextSpan value;   // as written, escapes kept
};
// The attributes of the entry's ALBUM and INFO tags, in text order.
QList<TagAttribute> detail_attributes(QStringView content, const CollectionEntry& entry);
// Whether it names the file beyond its title and artist: the album's TITLE; the LABEL,
// REMIXER, PRODUCER, MIX, CATALOG_NO and COMMENT of INFO.
bool is_identifying(const TagAttribute& attribute);

// In the collection entry of each key in fake_names, TITLE and ARTIST become the fake name's
// title and artist (split at the first " - "; without it all title and no artist), escaped as
// attribute values. An absent one is added beside the other (an empty artist is not added).
// The entry's identifying attributes go, and so does any other ALBUM or INFO attribute whose
// value shows a real text (a promo pool's stamp written into GENRE as well as LABEL); everything
// else stays as it was (genre, key, tempo, cue points, cover art, stems).
// With leave_out_cover_art, the INFO's COVERARTID goes too, so that a player shows no cover.
QString set_collection_tags(const QString& content, const QHash<QString, QString>& fake_names,
                            const text::RealTextFinder& real = {}, bool leave_out_cover_art = false);

// Each collection entry whose location (VOLUME + DIR + FILE, decoded) is one of keys gets the
// VOLUME and DIR of folder: it then locates its file there.
QString relocate_collection_entries(const QString& content, const QSet<QString>& keys, const KeyFolder& folder);

// A collection entry of its own for a play that names its file by another link than the
// file's entry does: the entry located at key (as written) copied, locating file_name (plain).
struct EntryCopy {
    QString key;
    QString file_name;
};
// After the entry located at each copy's key, that entry again with only its LOCATION's FILE
// changed, in the order given; the collection's ENTRIES then counts the entries it holds. A
// copy of a key that no entry locates adds nothing.
QString add_collection_entries(const QString& content, const QList<EntryCopy>& copies);

// The collection without the entries of files and streamed tracks whose key is not in
// played_keys, each taken with the white space after it, and the collection's own ENTRIES (if
// any) set to the entries it then holds. Entries without a location stay; nothing changes
// when nothing goes.
QString keep_collection_entries(const QString& content, const QSet<QString>& played_keys);

}  // namespace quillory
