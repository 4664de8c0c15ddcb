// Reading history files: the track list, key paths, the playlist section and the numbers in it,
// checked on small texts and, against an XML reader, on real Traktor files.

#include "core/failure.h"
#include "core/history/history_reading.h"
#include "core/history/playlist_rewrite.h"
#include "fake_volume.h"
#include "history_builder.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace quillory;
using testsupport::History;
using testsupport::Play;
using testsupport::ScopedEnv;

namespace {

// Keys come back as the history writes them, with entities such as &amp; still in place, so the
// expected lists in these tests must be spelled escaped too.
QStringList keys_of(const QList<HistoryTrack>& tracks) {
    QStringList keys;
    for (const HistoryTrack& t : tracks) keys.append(t.key.text());
    return keys;
}

// The result is a view into the caller's string, not a copy, so that string must outlive it.
// Without a section the view is empty, and playlist_entries then finds nothing in it. Spans found
// in the view count from the section's start, not from the start of the text.
QStringView section_of(const QString& text) {
    const std::optional<TextSpan> s = playlist_section(text);
    return s ? QStringView(text).mid(s->start, s->size()) : QStringView();
}

}  // namespace

// Name and file name come from the last piece of the key and stay as written, so neither entities
// nor spaces are touched. The extension is dropped without regard to case, but only a known one
// and only once: "x.mp3.mp3" gives "x.mp3", while "Song.aif" and "Song.mp4" keep theirs.
TEST(HistoryTracks, NamesFileNamesAndKeysAsWritten) {
    struct Case {
        QString key;
        QString name;
        QString filename;
    };
    // A plain slash separates like "/:" does, so "a/b/c.wav" gives "c". A key ending in "/:" has
    // an empty last piece, and the track is still returned, with an empty name and file name.
    const Case cases[] = {
        {"V/:F1/:F2/:A &amp; B.mp3", "A &amp; B", "A &amp; B.mp3"},
        {"V/:Song.MP3", "Song", "Song.MP3"},
        {"V/:Song.aif", "Song.aif", "Song.aif"},
        {"V/:Song.mp4", "Song.mp4", "Song.mp4"},
        {"V/:x.mp3.mp3", "x.mp3", "x.mp3.mp3"},
        {"V/:a.Flac", "a", "a.Flac"},
        {"V/:b.M4A", "b", "b.M4A"},
        {"V/:c.aiff", "c", "c.aiff"},
        {"V/:d.Ogg", "d", "d.Ogg"},
        {"V/:e.WAV", "e", "e.WAV"},
        {" V /: F1 /:  Spaced Song .mp3", "  Spaced Song ", "  Spaced Song .mp3"},
        {"a/b/c.wav", "c", "c.wav"},
        {"plain.ogg", "plain", "plain.ogg"},
        {"V/:Dir/:", "", ""},
    };
    // Each key travels through a complete one-play history rather than straight into a helper, so
    // finding the entry is tested along with splitting the key. The size is asserted first because
    // tracks[0] is read right after.
    for (const Case& c : cases) {
        const QList<HistoryTrack> tracks = get_history_tracks(History{.plays = {{c.key, 0, "1.0", 0}}}.text(), ALL_TRACKS);
        ASSERT_EQ(tracks.size(), 1) << c.key.toStdString();
        EXPECT_EQ(tracks[0].name, c.name) << c.key.toStdString();
        EXPECT_EQ(tracks[0].filename, c.filename) << c.key.toStdString();
        EXPECT_EQ(tracks[0].key.text(), c.key);
    }
}

// The type needs both values: the same TYPE "TRACK" means a file for "V/:M/:a.mp3" and a streamed
// track for a beatport address. The match on TYPE is exact, so "track" in lower case and an empty
// type give nullopt.
TEST(HistoryTracks, APlaysTypeComesFromItsTypeAndKey) {
    const struct Case {
        const char* type;
        const char* key;
        std::optional<PlayType> kind;
    } cases[] = {
        {"TRACK", "V/:M/:a.mp3", PlayType::track},
        {"STEM", "V/:M/:s.stem.mp4", PlayType::stem},
        {"TRACK", "beatport://tracks/18339259", PlayType::streamed},
        {"FOLDER", "V/:M/:", std::nullopt},
        {"track", "V/:M/:a.mp3", std::nullopt},
        {"", "V/:M/:a.mp3", std::nullopt},
    };
    // play_type is tested alone first, then through get_history_tracks on an entry built from the
    // same two values, so the two ways of deciding a play's type cannot drift apart.
    for (const Case& c : cases) {
        EXPECT_EQ(play_type(QString::fromUtf8(c.type), QString::fromUtf8(c.key)), c.kind) << c.type << " " << c.key;
        // Types that are no play stop here, since the reader would return no track for them and
        // the size check below would fail.
        if (!c.kind) continue;
        const QString entry = QStringLiteral("<ENTRY><PRIMARYKEY TYPE=\"%1\" KEY=\"%2\"></PRIMARYKEY></ENTRY>\n")
                                  .arg(QString::fromUtf8(c.type), QString::fromUtf8(c.key));
        const QList<HistoryTrack> read = get_history_tracks(entry, ALL_TRACKS);
        ASSERT_EQ(read.size(), 1) << c.key;
        EXPECT_EQ(read[0].type, *c.kind) << c.key;
    }
    // A streamed track is written as a track.
    EXPECT_EQ(play_type_text(PlayType::track), "TRACK");
    // Because of this the written type cannot be turned back into a PlayType by itself: "TRACK"
    // stands for two of them, and only the key tells which.
    EXPECT_EQ(play_type_text(PlayType::streamed), "TRACK");
    EXPECT_EQ(play_type_text(PlayType::stem), "STEM");
}

// The entry must be spelled exactly as a play: no attribute on ENTRY, TYPE before KEY, type TRACK
// or STEM, a key that is not empty and has its closing quote. Of the eight entries two pass, the
// second and the fifth, and they keep their order.
TEST(HistoryTracks, OnlyExactTrackAndStemEntriesArePlays) {
    const QString text =
        QStringLiteral("<ENTRY LOCK=\"1\"><PRIMARYKEY TYPE=\"TRACK\" KEY=\"V/:collection.mp3\"></PRIMARYKEY></ENTRY>\n"
                       "<ENTRY><PRIMARYKEY TYPE=\"STEM\" KEY=\"V/:stem.mp4\"></PRIMARYKEY></ENTRY>\n"
                       "<ENTRY><PRIMARYKEY KEY=\"V/:swapped.mp3\" TYPE=\"TRACK\"></PRIMARYKEY></ENTRY>\n"
                       "<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"\"></PRIMARYKEY></ENTRY>\n"
                       "<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"V/:played.mp3\"></PRIMARYKEY></ENTRY>\n"
                       "<ENTRY><PRIMARYKEY TYPE=\"FOLDER\" KEY=\"V/:folder\"></PRIMARYKEY></ENTRY>\n"
                       "<ENTRY><PRIMARYKEY TYPE=\"STEMS\" KEY=\"V/:not a type.mp4\"></PRIMARYKEY></ENTRY>\n"
                       "<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"V/:unclosed.mp3");
    const QList<HistoryTrack> plays = get_history_tracks(text, ALL_TRACKS);
    EXPECT_EQ(keys_of(plays), (QStringList{"V/:stem.mp4", "V/:played.mp3"}));
    ASSERT_EQ(plays.size(), 2);
    EXPECT_EQ(plays[0].type, PlayType::stem);
    EXPECT_EQ(plays[0].filename, "stem.mp4");
    EXPECT_EQ(plays[1].type, PlayType::track);
    // The entry count takes every "<ENTRY><PRIMARYKEY", whatever follows.
    EXPECT_EQ(entry_count(text), 7);
    // An entry is a play by the same rule.
    const QStringList entry_texts = text.split('\n');
    // Splitting at the line ends gives eight texts, since the last entry has no line end after it.
    // Their order is that of the entries above, so the two true values stand at the places of
    // stem.mp4 and played.mp3.
    QList<bool> is_play;
    for (const QString& entry : entry_texts) is_play.append(is_play_entry(entry));
    EXPECT_EQ(is_play, (QList<bool>{false, true, false, false, true, false, false, false}));
}

// With both tags the name is "artist - title", with one it is that tag alone. With neither, or
// with no collection entry at all, it falls back to the last piece of the address: tracks/4 is
// listed without tags and tracks/5 is not listed, and they become "4" and "5".
TEST(HistoryTracks, AStreamedPlayIsNamedByTheCollectionEntryOfItsAddress) {
    using testsupport::Listing;
    History h;
    h.collection = {
        Listing{.key = "V/:M/:a.mp3", .tags = "TITLE=\"File Title\" ARTIST=\"File Artist\""},
        Listing{.key = "beatport://tracks/1", .tags = "MODIFIED_DATE=\"2025/3/14\" TITLE=\"I Love You So\" ARTIST=\"Sugar Hill\""},
        Listing{.key = "beatport://tracks/2", .tags = "TITLE=\"Only &amp; Title\""},
        Listing{.key = "beatport://tracks/3", .tags = "ARTIST=\"Only Artist\""},
        Listing{.key = "beatport://tracks/4", .tags = "MODIFIED_DATE=\"2025/3/14\""},
    };
    // The file a.mp3 is listed with a title and an artist and must still be named "a" after its
    // file, because only streamed tracks take their name from the collection. The address tracks/1
    // is played twice to show that both plays get the same name.
    h.plays = testsupport::plays_of({"V/:M/:a.mp3", "beatport://tracks/1", "beatport://tracks/2", "beatport://tracks/3",
                                     "beatport://tracks/4", "beatport://tracks/5", "beatport://tracks/1"});
    const QString text = h.text();
    // This checks the built history itself: if the address were not written as a WEBADDRESS, the
    // names below would fail for a reason that has nothing to do with the reader.
    ASSERT_TRUE(text.contains("<LOCATION WEBADDRESS=\"beatport://tracks/1\"></LOCATION>"));
    const QList<HistoryTrack> tracks = get_history_tracks(text, ALL_TRACKS);
    QStringList names, filenames;
    QList<bool> streamed;
    for (const HistoryTrack& t : tracks) {
        names.append(t.name);
        filenames.append(t.filename);
        streamed.append(t.key.is_streamed());
    }
    EXPECT_EQ(names, (QStringList{"a", "Sugar Hill - I Love You So", "Only &amp; Title", "Only Artist", "4", "5",
                                  "Sugar Hill - I Love You So"}));
    EXPECT_EQ(filenames, (QStringList{"a.mp3", "1", "2", "3", "4", "5", "1"}));
    EXPECT_EQ(streamed, (QList<bool>{false, true, true, true, true, true, true}));
    // A limit cuts the list of plays only. The streamed track at the limit must still find its
    // collection entry, which the next check on its name shows.
    EXPECT_EQ(keys_of(get_history_tracks(text, 2)), (QStringList{"V/:M/:a.mp3", "beatport://tracks/1"}));
    EXPECT_EQ(get_history_tracks(text, 2).last().name, "Sugar Hill - I Love You So");
    // The collection knows a streamed track's entry by its address.
    QStringList located;
    // For a streamed track CollectionEntry::key is the bare address, with no volume or folder, so
    // it equals the key of the play and the two can be matched directly.
    for (const CollectionEntry& e : collection_entries(text)) located.append(e.key);
    EXPECT_EQ(located, (QStringList{"V/:M/:a.mp3", "beatport://tracks/1", "beatport://tracks/2", "beatport://tracks/3",
                                    "beatport://tracks/4"}));
}

TEST(HistoryTracks, LimitKeepsTheFirstTracks) {
    QList<Play> plays;
    QStringList all;
    for (int i = 1; i <= 40; ++i) {
        all.append(QStringLiteral("V/:Track %1.mp3").arg(i));
        plays.append({all.last(), i % 2, "200.0", i * 200});
    }
    const QString text = History{.plays = plays}.text();
    // A limit above the number of plays gives what there is, 40 for 41. Zero and -3 both give an
    // empty list, so ALL_TRACKS has a meaning that other values without a track to ask for do not
    // share.
    const struct {
        int n;
        qsizetype expected;
    } cases[] = {{35, 35}, {ALL_TRACKS, 40}, {41, 40}, {1, 1}, {0, 0}, {-3, 0}};
    for (const auto& c : cases) EXPECT_EQ(keys_of(get_history_tracks(text, c.n)), all.mid(0, c.expected)) << c.n;
}

// Two sections in a row are read as one stretch, including the line end between them. An opening
// tag without a closing one after it is no section, which is also the result when the closing tag
// comes first.
TEST(PlaylistSection, FromFirstOpeningToLastClosingTag) {
    const struct {
        QString text;
        std::optional<QString> section;
    } cases[] = {
        {"a<PLAYLISTS>x</PLAYLISTS>b", "<PLAYLISTS>x</PLAYLISTS>"},
        {"<PLAYLISTS>x</PLAYLISTS>\n<PLAYLISTS>y</PLAYLISTS>z", "<PLAYLISTS>x</PLAYLISTS>\n<PLAYLISTS>y</PLAYLISTS>"},
        {"<PLAYLISTS>no end", std::nullopt},
        {"</PLAYLISTS><PLAYLISTS>", std::nullopt},
        {"no section", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<TextSpan> span = playlist_section(c.text);
        // Agreement on whether there is a section is asserted before the values are looked at;
        // after that, a span present means that c.section holds a value and may be dereferenced.
        ASSERT_EQ(span.has_value(), c.section.has_value()) << c.text.toStdString();
        if (span) { EXPECT_EQ(c.text.mid(span->start, span->size()), *c.section); }
    }
}

// The tag needs an attribute named exactly TYPE with the value PROTOCOL in capitals: XTYPE and
// "protocol" do not count. It need not be the first playlist, nor be closed itself, as the second
// case shows, but the section around it must have both its tags.
TEST(PlayHistory, OnlyAProtocolPlaylistInsideThePlaylistSection) {
    const struct {
        const char* text;
        bool history;
    } cases[] = {
        {"<PLAYLISTS><NODE><PLAYLIST ENTRIES=\"0\" TYPE=\"PROTOCOL\" UUID=\"1\"></PLAYLIST></NODE></PLAYLISTS>", true},
        {"<PLAYLISTS><PLAYLIST TYPE=\"LIST\"></PLAYLIST><PLAYLIST ENTRIES=\"1\" TYPE=\"PROTOCOL\"></PLAYLISTS>", true},
        {"<PLAYLISTS><PLAYLIST TYPE=\"LIST\" UUID=\"1\"></PLAYLIST></PLAYLISTS>", false},        // a playlist export
        {"<PLAYLISTS><PLAYLIST XTYPE=\"PROTOCOL\"></PLAYLIST></PLAYLISTS>", false},
        {"<PLAYLISTS><PLAYLIST TYPE=\"protocol\"></PLAYLIST></PLAYLISTS>", false},
        {"<PLAYLIST TYPE=\"PROTOCOL\"><PLAYLISTS></PLAYLISTS>", false},                       // outside the section
        {"<PLAYLISTS></PLAYLISTS><PLAYLIST TYPE=\"PROTOCOL\">", false},
        {"<PLAYLISTS><PLAYLIST TYPE=\"PROTOCOL\"", false},                                     // no section
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(holds_play_history(QString::fromUtf8(c.text)), c.history) << c.text;

    const QString fixtures = testsupport::shared_fixture_dir("traktor");
    // Without the folder of real histories the test ends here and passes on the small texts alone,
    // instead of being reported as skipped.
    if (fixtures.isEmpty()) return;
    for (const QString& name : QDir(fixtures).entryList({"*.nml"}))
        EXPECT_TRUE(holds_play_history(read_history_file(fixtures + "/" + name))) << name.toStdString();
}

// Traktor writes ">" unescaped inside values (COMMENT="->Risingson"): a tag ends at the first
// ">" outside them, and an attribute's name is never read inside another's value.
TEST(Tags, EndAtTheFirstGreaterThanSignOutsideTheValues) {
    // The expected end is the index of the ">" itself. In <A B = "x>y" C='>'> the signs at 9 and
    // 16 stand inside quotes, so the tag ends at 18. An apostrophe within double quotes opens no
    // value, and a quote that never closes gives -1 although a ">" follows.
    const struct {
        const char* text;
        qsizetype end;
    } cases[] = {
        {"<A>", 2},
        {"<INFO COMMENT=\"->Risingson\" MIX=\"> Say\" LABEL=\"L\">x>", 49},
        {"<A B = \"x>y\" C='>'>", 18},
        {"<A B=\"it's > that\">", 18},
        {"<A B=x>", 6},                 // no quoted value
        {"<A B=\"never closed>", -1},  // a tag that does not end
        {"<A", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(tag_end(QString::fromUtf8(c.text), 0), c.end) << c.text;

    // The COMMENT value ends in ARTIST= and its closing quote completes the searched text
    // ARTIST=". A plain search would stop there and return " TITLE=" as the artist, so the
    // attributes have to be walked one after the other.
    const QString tag = "<ENTRY COMMENT=\"-> ARTIST=\" TITLE=\"a > b\" ARTIST=\"Real\">";
    const std::optional<TextSpan> artist = tag_attribute(tag, TextSpan{0, tag.size()}, u"ARTIST=\"");
    ASSERT_TRUE(artist.has_value());
    EXPECT_EQ(tag.mid(artist->start, artist->size()), "Real");

    // A collection entry reads past them: its title, artist and file, and its location's key.
    const QString text = "<COLLECTION ENTRIES=\"1\"><ENTRY TITLE=\"Say -> Edit\" ARTIST=\"A > B\">"
                         "<LOCATION DIR=\"/:M>/:\" FILE=\"x > y.mp3\" VOLUME=\"V\"></LOCATION>\n</ENTRY>\n</COLLECTION>";
    // The key is joined as volume, folder and file whatever the order of the attributes: here
    // VOLUME comes last, and "V", "/:M>/:" and "x > y.mp3" still give "V/:M>/:x > y.mp3".
    const QList<CollectionEntry> entries = collection_entries(text);
    ASSERT_EQ(entries.size(), 1);
    // The spans of a collection entry count from the start of the whole text, so they are cut from
    // text and not from the entry. A missing attribute shows as "none" instead of dereferencing an
    // empty optional.
    const auto value = [&](const std::optional<TextSpan>& span) { return span ? text.mid(span->start, span->size()) : "none"; };
    EXPECT_EQ(entries[0].key, "V/:M>/:x > y.mp3");
    EXPECT_EQ(value(entries[0].title), "Say -> Edit");
    EXPECT_EQ(value(entries[0].artist), "A > B");
    EXPECT_EQ(value(entries[0].file), "x > y.mp3");
}

// A stretch ends at the first closing tag after its opening, so the second "</ENTRY>" in a row
// belongs to nothing. The entry with a LOCK attribute does not open a stretch, and the last one is
// left out because it is never closed.
TEST(PlaylistEntries, ShortestStretchesLeftToRight) {
    const QString section = QStringLiteral("<ENTRY><PRIMARYKEY a></ENTRY>x<ENTRY><PRIMARYKEY b\n</ENTRY></ENTRY>"
                                           "<ENTRY LOCK=\"1\"><PRIMARYKEY c</ENTRY><ENTRY><PRIMARYKEY open");
    QStringList found;
    for (const TextSpan& e : playlist_entries(section)) found.append(section.mid(e.start, e.size()));
    EXPECT_EQ(found, (QStringList{"<ENTRY><PRIMARYKEY a></ENTRY>", "<ENTRY><PRIMARYKEY b\n</ENTRY>"}));
}

TEST(HistoryNumbers, StartTimesDurationsDatesAndDecks) {
    // Digits are Unicode decimal digits, also beyond the first plane; "²" is no decimal digit.
    const QString text = QStringLiteral(
        "STARTTIME=\"\" STARTTIME=\"12a\" STARTTIME=\"300\" STARTTIME=\"١٢\" STARTTIME=\"𝟏𝟐\" STARTTIME=\"²\" "
        "STARTTIME=\"99999999999999999999999\" "
        "DURATION=\"\" DURATION=\"245.5\" DURATION=\"7\" DURATION=\".5\" DURATION=\"3.\" DURATION=\"x\" "
        "STARTDATE=\"x\" STARTDATE=\"132384771\" STARTDATE=\"1\" DECK=\"a\" DECK=\"3\" DECK=\"0\" STARTTIME=\"5");
    // A value counts only if it is made of digits up to its closing quote: the empty one, "12a",
    // "²" and the final 5 without a quote are passed over. A number too large for 64 bits is held
    // at the largest value instead of wrapping or being dropped.
    EXPECT_EQ(start_times(text), (QList<qint64>{300, 12, 12, std::numeric_limits<qint64>::max()}));
    EXPECT_EQ(first_start_time(text), 300);
    // A dot may stand at either end, so ".5" is 0.5 and "3." is 3. The empty value and "x" are
    // skipped without an error.
    EXPECT_EQ(durations(text), (QList<double>{245.5, 7, 0.5, 3}));
    // The date is returned as text, so it can be written into an added entry unchanged.
    // STARTDATE="x" before it is passed over, as DECK="a" is for the deck.
    EXPECT_EQ(start_date(text), QStringLiteral("132384771"));
    EXPECT_EQ(entry_deck(text), 3);
    EXPECT_EQ(first_start_time(u"none"), std::nullopt);
    EXPECT_EQ(start_date(u"none"), std::nullopt);
    EXPECT_EQ(entry_deck(u"DECK=\"\""), std::nullopt);
}

// These values consist of nothing but digits and dots, so they are taken for durations and then
// fail to convert. That raises a Failure naming the value, unlike "x", which is skipped. The valid
// duration in front does not save the call.
TEST(HistoryNumbers, DurationThatIsNoNumberFails) {
    for (const QString& value : {QStringLiteral("1.2.3"), QStringLiteral(".."), QStringLiteral(".")}) {
        try {
            durations(QStringLiteral("DURATION=\"1\" DURATION=\"%1\"").arg(value));
            // Reached only if nothing was thrown. ADD_FAILURE records the error and does not
            // throw, so the loop goes on to the other values.
            ADD_FAILURE() << value.toStdString();
        } catch (const Failure& f) {
            EXPECT_TRUE(f.description().contains(value)) << f.what();
        }
    }
}

TEST(HistoryStamp, FirstStampWithoutRegardToCase) {
    const std::optional<HistoryStamp> s = history_stamp("mockup_HISTORY_2024Y01M02D_23H30M05S_history_2000y01m01d_00h00m00s");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->year, "2024");
    EXPECT_EQ(s->second, "05");
    // The stamp begins after the seven characters of "mockup_" and is 29 long, from HISTORY_ to
    // the final S. The second stamp in the text is ignored.
    EXPECT_EQ(s->start, 7);
    EXPECT_EQ(s->length, 29);
    EXPECT_EQ(s->time_of_day(), 23 * 3600 + 30 * 60 + 5);
    // Month, day and the time parts need two digits each, so "1m" makes the whole text no stamp.
    EXPECT_FALSE(history_stamp("history_2024y1m02d_23h30m05s"));
    // When asked to regard case, only the lower-case spelling is a stamp, so one of these two is
    // found.
    EXPECT_EQ(history_stamps("history_2024y01m02d_23h30m05s HISTORY_2024y01m02d_23h30m05s", Qt::CaseSensitive).size(), 1);
}

TEST(ReadHistoryFile, Utf8WithLineEndsAsLf) {
    QTemporaryDir dir;
    const QString path = dir.filePath("h.nml");
    // The file holds the three kinds of line trouble at once: a byte order mark, a CR LF pair and
    // a lone CR. Both line ends become one LF, and the mark stays in the text as U+FEFF, so
    // offsets into the text include it.
    testsupport::write_file(path, "\xEF\xBB\xBF<NML>\r\na\rb\n\xC3\xA9</NML>");
    EXPECT_EQ(read_history_file(path), QChar(0xFEFF) + QString::fromUtf8("<NML>\na\nb\né</NML>"));

    // Also a sequence cut off by the end of the file.
    for (const char* bytes : {"<NML>\xFF\xFE</NML>", "<NML>\xC3", "<NML>\xE2\x82"}) {
        // C3 announces one more byte and E2 82 is two bytes of three. A decoder that waits for the
        // rest would drop them silently, so the reader has to treat the end of the file as an
        // error as well.
        testsupport::write_file(path, bytes);
        try {
            read_history_file(path);
            ADD_FAILURE() << "non-UTF-8 file was read: " << bytes;
        } catch (const Failure& f) {
            EXPECT_TRUE(f.description().contains("not valid UTF-8")) << f.what();
        }
    }
    const QString missing = dir.filePath("missing.nml");
    try {
        read_history_file(missing);
        ADD_FAILURE() << "missing file was read";
    } catch (const Failure& f) {
        EXPECT_TRUE(f.description().contains(missing)) << f.what();
    }
}

TEST(HistoryReaders, AnyCutOfAHistoryIsRead) {
    const QString text = History{.plays = {{"V/:a.mp3", 0, "200.5", 100}, {"V/:b &amp; c.mp3", 1, "100", 300}}}.text();
    // What a cut gives is the start of what the whole file gives; a cut past the first play's
    // entry gives that play, and the whole file both.
    const QStringList keys = {"V/:a.mp3", "V/:b &amp; c.mp3"};
    const QList<double> whole_durations = {200.5, 100};
    const QList<qint64> whole_starts = {100, 300};
    // The 8 is the length of "</ENTRY>", so this is the first cut that holds the closing tag of an
    // entry. From there on the first play must be found.
    const qsizetype first_entry_end = text.indexOf("</ENTRY>") + 8;
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE(cut);
        const QString part = text.left(cut);
        const qsizetype count = entry_count(part);
        const QStringList read = keys_of(get_history_tracks(part, ALL_TRACKS));
        // The count may run ahead of the plays: a cut in the middle of a key already has the
        // entry's opening but no closing quote, so the entry is counted and gives no play.
        EXPECT_LE(read.size(), count);
        // This must stop the test before the next check, because QList::first(n) may not be asked
        // for more items than the list has. The same holds for the durations and start times
        // below.
        ASSERT_LE(read.size(), 2);
        EXPECT_EQ(read, keys.first(read.size()));
        if (cut >= first_entry_end) {
            EXPECT_FALSE(read.isEmpty());
        }
        // Until the cut includes "</PLAYLISTS>" there is no section, the view is empty and no
        // entries are found, which still satisfies the comparison with the count.
        const QStringView section = section_of(part);
        EXPECT_LE(playlist_entries(section).size(), count);
        const QList<double> d = durations(part);
        ASSERT_LE(d.size(), 2);
        // A value cut short must not be read: "200" out of "200.5" would be a plausible number and
        // a wrong one. Requiring the closing quote prevents it, and comparing with the start of
        // the full list would show it.
        EXPECT_EQ(d, whole_durations.first(d.size()));
        const QList<qint64> s = start_times(part);
        ASSERT_LE(s.size(), 2);
        EXPECT_EQ(s, whole_starts.first(s.size()));
    }
    EXPECT_EQ(keys_of(get_history_tracks(text, ALL_TRACKS)), keys);
    EXPECT_EQ(entry_count(text), 2);
    EXPECT_EQ(durations(text), whole_durations);
    EXPECT_EQ(start_times(text), whole_starts);
}

// ---- real Traktor files, against an XML reader ---------------------------------------------

namespace {

struct XmlHistory {
    QStringList keys;          // TRACK and STEM keys of the history playlist, as the XML reader gives them
    int playlist_entries = 0;  // ENTRY elements of the history playlist
    QList<int> decks;          // per playlist entry
    QList<qint64> start_times; // every STARTTIME in the file
    QList<double> durations;   // every DURATION of the history playlist
    QString start_date;        // first STARTDATE of the history playlist
};

// Two flags follow the position: the latest NODE says whether it is the HISTORY playlist node, and
// a PLAYLIST start below it opens the stretch from which keys, decks and durations are taken,
// until that PLAYLIST ends. Start times are taken before that check, since start_times is compared
// over the whole file.
XmlHistory read_with_xml(const QString& text) {
    XmlHistory h;
    QXmlStreamReader xml(text);
    bool in_history = false;
    bool in_playlist = false;
    while (!xml.atEnd()) {
        // readNext is called in this condition and moves the reader on once per turn, whatever the
        // token is. The end of the playlist has to be seen before the next line skips all tokens
        // that are no start elements.
        if (xml.readNext() == QXmlStreamReader::EndElement && xml.name() == u"PLAYLIST") in_playlist = false;
        if (!xml.isStartElement()) continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == u"NODE")
            in_history = a.value("TYPE") == u"PLAYLIST" && a.value("NAME") == u"HISTORY";
        if (xml.name() == u"PLAYLIST" && in_history) in_playlist = true;
        if (a.hasAttribute("STARTTIME")) h.start_times.append(a.value("STARTTIME").toLongLong());
        if (!in_playlist) continue;
        if (xml.name() == u"ENTRY") ++h.playlist_entries;
        if (xml.name() == u"PRIMARYKEY" && (a.value("TYPE") == u"TRACK" || a.value("TYPE") == u"STEM"))
            h.keys.append(a.value("KEY").toString());
        if (xml.name() == u"EXTENDEDDATA") {
            h.decks.append(a.value("DECK").toInt());
            h.durations.append(a.value("DURATION").toDouble());
            // Only the first date is kept, in the same way as start_date returns the first one it
            // finds.
            if (h.start_date.isEmpty()) h.start_date = a.value("STARTDATE").toString();
        }
    }
    // atEnd is also true after a parse error, so a broken file would leave the loop with a partial
    // result. This check keeps such a result from passing as the truth to compare with.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return h;
}

QStringList traktor_files() {
    const QString dir = testsupport::shared_fixture_dir("traktor");
    QStringList files;
    if (!dir.isEmpty())
        for (const QString& name : QDir(dir).entryList({"*.nml"}, QDir::Files, QDir::Name)) files.append(dir + "/" + name);
    return files;
}

}  // namespace

TEST(RealHistories, ReadersAgreeWithAnXmlReader) {
    const QStringList files = traktor_files();
    if (files.isEmpty()) GTEST_SKIP() << testsupport::no_real_histories();
    // The paths expected below begin with /Volumes/, so a volume root set in the environment must
    // not take part here.
    ScopedEnv root("QUILLORY_VOLUME_ROOT", nullptr);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString text = read_history_file(file);
        const XmlHistory xml = read_with_xml(text);
        ASSERT_FALSE(xml.keys.isEmpty());

        const QList<HistoryTrack> tracks = get_history_tracks(text, ALL_TRACKS);
        ASSERT_EQ(tracks.size(), xml.keys.size());
        for (qsizetype i = 0; i < tracks.size(); ++i) {
            // The XML reader has decoded the entities, while the key keeps them as written.
            // Escaping the decoded text again must give the same characters, which also shows that
            // escape_attribute writes values the way these files do.
            EXPECT_EQ(tracks[i].key.text(), escape_attribute(xml.keys[i]));
            QStringList pieces = xml.keys[i].split("/:");
            for (QString& p : pieces) p = p.trimmed();
            // takeFirst removes the volume from the list as well as returning it, so the join
            // below holds only the folders and the file.
            const QString volume = pieces.takeFirst();
            EXPECT_EQ(tracks[i].key.music_file_path(), "/Volumes/" + volume + "/" + pieces.join('/'));
        }
        EXPECT_EQ(keys_of(get_history_tracks(text, 35)), keys_of(tracks.mid(0, 35)));

        const QStringView section = section_of(text);
        const QList<TextSpan> entries = playlist_entries(section);
        // Asserted because the loop below uses the entry's index for xml.decks.
        ASSERT_EQ(entries.size(), xml.playlist_entries);
        EXPECT_EQ(entry_count(text), xml.playlist_entries);
        for (qsizetype i = 0; i < entries.size(); ++i)
            EXPECT_EQ(entry_deck(section.mid(entries[i].start, entries[i].size())), xml.decks[i]);
        EXPECT_EQ(start_times(text), xml.start_times);
        EXPECT_EQ(first_start_time(text), xml.start_times.first());
        // Durations and the date are read from the section only, since read_with_xml collects them
        // inside the playlist, while the start times above come from the whole text.
        EXPECT_EQ(durations(section), xml.durations);
        EXPECT_EQ(start_date(section), xml.start_date);
    }
}

// A key piece may really end in a space on disk or only be written with one, so the disk decides.
// "Andi continuing /:x.mp3" exists as written and keeps its space; " V /: Music /: y.mp3" does
// not, and its trimmed form does.
TEST(MusicFilePath, KeyPiecesAsWrittenFirstThenTrimmed) {
    const testsupport::FakeVolume disk;
    const QString root = disk.volume_root();
    testsupport::write_file(root + "/V/Andi continuing /x.mp3", "audio");   // Traktor's own folder name
    testsupport::write_file(root + "/V/Music/y.mp3", "audio");
    testsupport::write_file(root + "/V/Both /z.mp3", "audio");              // both readings exist: as written wins
    testsupport::write_file(root + "/V/Both/z.mp3", "audio");
    QDir().mkpath(root + "/V/Empty ");                                      // only the folder exists
    // Entities are decoded for the path, so "A &amp; B" becomes the folder "A & B". A piece ".."
    // gives no path, also behind a plain slash, and so does a key with nothing but a volume. A
    // file need not exist to get a path.
    const struct {
        const char* key;
        std::optional<QString> path;
    } cases[] = {
        {"V/:Andi continuing /:x.mp3", root + "/V/Andi continuing /x.mp3"},
        {" V /: Music /: y.mp3", root + "/V/Music/y.mp3"},
        {"V/:Both /:z.mp3", root + "/V/Both /z.mp3"},
        {"V/:Empty /:gone.mp3", root + "/V/Empty /gone.mp3"},   // the existing folder decides
        {"V/:Nowhere /:gone.mp3", root + "/V/Nowhere/gone.mp3"},  // neither: the trimmed form
        {"V/:A &amp; B/:&#39;s.mp3", root + "/V/A & B/'s.mp3"},
        {"V/:x.mp3", root + "/V/x.mp3"},
        {"V/:../x.mp3", std::nullopt},
        {"V/:sub/:..", std::nullopt},
        {"..", std::nullopt},
        {"V", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(TraktorKey(c.key).music_file_path(), c.path) << c.key;
}
