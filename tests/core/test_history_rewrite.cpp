// Rewriting a history into a mockup: renaming tracks (against the plain first-occurrence rule),
// setting the playlist's entries, and moving its times.

#include "core/failure.h"
#include "core/history/history_reading.h"
#include "core/history/playlist_rewrite.h"
#include "core/history/time_rewrite.h"
#include "history_builder.h"
#include "test_support.h"
#include "qstring_printer.h"

#include <QDir>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <random>

using namespace quillory;

namespace {

using testsupport::Play;
using testsupport::play_text;

// A history listing the collection's keys, then playing the plays under the given ENTRIES value.
QString history(const QList<Play>& collection, const QList<Play>& plays, const QString& entries) {
    // The helper pairs each play's key with a collection entry that carries nothing else from the
    // play, so durations, decks and start times in the resulting text come from the plays alone.
    // The ENTRIES value is passed as text and is not derived from plays, which lets a test write a
    // count that disagrees with them, such as "99" for twenty plays.
    testsupport::History h;
    for (const Play& p : collection) h.collection.append({.key = p.key});
    h.plays = plays;
    h.entries = entries;
    return h.text();
}

// Track i starts at 40000 + 300 × i seconds and lasts 300.0, so each play ends exactly where the
// next begins. Decks alternate from 1: odd tracks on deck 1, even ones on deck 0. For n = 20 the
// last play starts at 46000 on deck 0, and tests below work their expected numbers from this.
QList<Play> plays(int n) {
    QList<Play> list;
    for (int i = 1; i <= n; ++i) list.append({QStringLiteral("Drive/:Music/:Track %1.mp3").arg(i), i % 2, "300.0", 40000 + 300 * i});
    return list;
}

// Where each collection entry's FILE value stands, found by a plain scan of the text between
// "<COLLECTION" and "</COLLECTION>": the LOCATION tags, and in each its VOLUME, DIR and FILE.
struct Location {
    // Joined in this order whatever order the tag has its attributes in, because that is how a
    // play's KEY spells the location: V, /:A/: and x.mp3 give V/:A/:x.mp3.
    QString key;  // VOLUME + DIR + FILE, as written
    qsizetype file_at = 0;  // where FILE="…" starts
    QString file;
};
// Works in two passes: one pattern finds the LOCATION tags, the other reads the attributes inside
// each. Offsets are into the text as passed in, so they hold only until that text is changed.
QList<Location> collection_locations(const QString& text) {
    const qsizetype from = text.indexOf("<COLLECTION");
    const qsizetype to = text.indexOf("</COLLECTION>", from);
    // Tested after both searches: when "<COLLECTION" is absent, from is -1 and the second search
    // merely starts at the last character. The empty list then sends each rename in rename_naively
    // to the first-occurrence branch.
    if (from < 0 || to < 0) return {};
    static const QRegularExpression location(R"(<LOCATION\s[^>]*>)");
    // The white space before the name and the equals sign right after it keep longer names out:
    // VOLUMEID="V" is not taken for VOLUME.
    static const QRegularExpression attribute(R"re(\s(VOLUME|DIR|FILE)="([^"]*)")re");
    QList<Location> found;
    // The text is cut at its end but not at its start, and the search begins at an offset instead,
    // so the match positions count from the start of the whole text.
    for (const QRegularExpressionMatch& tag : location.globalMatch(text.left(to), from)) {
        QHash<QString, QString> values;
        qsizetype file_at = -1;
        for (const QRegularExpressionMatch& a : attribute.globalMatch(tag.captured())) {
            // Should an attribute occur twice in a tag, the later value replaces the earlier, and
            // file_at moves with it, so the value and its position still belong together.
            values.insert(a.captured(1), a.captured(2));
            // The position of the F of FILE, past the white space. A mark inserted here stands
            // directly before FILE="…" and does not split it.
            if (a.captured(1) == "FILE") file_at = tag.capturedStart() + a.capturedStart(1);
        }
        // A LOCATION without FILE, such as a streamed track's with only a WEBADDRESS, has nothing
        // to rename and is left out. A missing VOLUME or DIR counts as empty in the key.
        if (file_at >= 0) found.append({values["VOLUME"] + values["DIR"] + values["FILE"], file_at, values["FILE"]});
    }
    return found;
}

// The rule spelled out plainly: per track, the FILE="…" of the collection entry whose location
// is the track's key while it still names the file (a key without such an entry: the first
// FILE="…"), then the first KEY="…". Each entry's FILE is found again by a private-use mark
// put before it, taken out at the end.
QString rename_naively(QString text, const QList<TrackRename>& renames) {
    struct Marked {
        QString mark, file;  // the file as the history names it
    };
    // Keyed by the location as the history first had it. The entries stay unchanged while the text
    // is being renamed, so a later play of the same file still finds its entry.
    QHash<QString, Marked> by_key;
    QStringList marks;
    const QList<Location> locations = collection_locations(text);
    // From the last entry to the first, for two reasons. Inserting a mark shifts what follows it,
    // so the offsets still to be used remain right. And insert() replaces an earlier value, so
    // when two entries share a key the first one in the text wins.
    for (qsizetype i = locations.size() - 1; i >= 0; --i) {
        // Entry i gets the code point U+F0000 + i, so the marks differ from each other. Outside
        // the basic plane a code point takes two UTF-16 units, which is why the search below steps
        // over mark.size() and not over one character.
        const char32_t code = U'\U000F0000' + char32_t(i);
        const QString mark = QString::fromUcs4(&code, 1);
        by_key.insert(locations[i].key, {mark, locations[i].file});
        text.insert(locations[i].file_at, mark);
        marks.append(mark);
    }
    // Searches the text as it stands now, with the earlier renames in it. A value that a previous
    // rename wrote can therefore be found and replaced again, and a value that is gone changes
    // nothing.
    const auto replace_first = [&text](const QString& from, const QString& to) {
        if (const qsizetype at = text.indexOf(from); at >= 0) text.replace(at, from.size(), to);
    };
    for (const TrackRename& r : renames) {
        // The searched name goes in as the history writes it, the new one is escaped here. The
        // keys further down are put in unescaped, so new_key must already be in its written form.
        const QString from = "FILE=\"" + r.filename + "\"";
        const QString to = "FILE=\"" + testsupport::escaped(r.fake_file_name) + "\"";
        // it->file is the name from before any rename, so this branch is also taken for a second
        // play of a file whose entry has been renamed. That play must not fall through to
        // replace_first, which could rename a file of the same name in another folder.
        if (const auto it = by_key.constFind(r.key); it != by_key.cend() && it->file == r.filename) {
            const qsizetype at = text.indexOf(it->mark) + it->mark.size();
            // On a repeated play the text after the mark already holds the first fake name, the
            // test fails and the entry keeps that name.
            if (QStringView(text).sliced(at).startsWith(from)) text.replace(at, from.size(), to);
        } else {
            replace_first(from, to);
        }
        // One occurrence per rename, so a key played twice needs two renames, and they reach the
        // plays in the order of the list.
        replace_first("KEY=\"" + r.key + "\"", "KEY=\"" + r.new_key + "\"");
    }
    // The marks must be out before the comparison, since rename_tracks returns text without them.
    for (const QString& mark : marks) text.remove(mark);
    return text;
}

// The fake name goes in plain for the FILE value, which is escaped when it is written, while
// renamed() gives the key ready to be put into the text.
TrackRename rename_of(const HistoryTrack& t, const QString& fake_file_name) {
    return {t.filename, t.key.text(), fake_file_name, t.key.renamed(fake_file_name)};
}

// Empty when the fixture folder is not there. A caller then has to skip or bring a text of its
// own, or its loop would pass without checking anything.
QStringList traktor_texts() {
    const QString dir = testsupport::shared_fixture_dir("traktor");
    QStringList texts;
    if (!dir.isEmpty())
        for (const QString& name : QDir(dir).entryList({"*.nml"}, QDir::Files, QDir::Name))
            texts.append(read_history_file(dir + "/" + name));
    return texts;
}

// Collects messages as "tag: message" for comparison with whole lines. fn() captures this, so the
// object must outlive the function it hands out and must not be moved meanwhile.
struct Logged {
    QStringList lines;
    LogFn fn() {
        return [this](const QString& message, LogTag tag) { lines.append(log_tag_text(tag) + ": " + message); };
    }
};

}  // namespace

// ---- names in attributes ------------------------------------------------------------------

TEST(EscapeAttribute, AsTraktorWritesValues) {
    // Ampersand, quote and less-than sign are escaped; the greater-than sign and the apostrophe
    // stay as they are.
    EXPECT_EQ(escape_attribute("A & B \"Q\" <x> it's"), "A &amp; B &quot;Q&quot; &lt;x> it's");
    // An ampersand is escaped even where it already begins an entity, so applying the function
    // twice changes the value again. It is for plain text, once.
    EXPECT_EQ(escape_attribute("&amp;"), "&amp;amp;");
}

// ---- renaming ---------------------------------------------------------------------------------

TEST(RenameTracks, FirstOccurrenceStillPresentPerTrack) {
    // None of these texts has a collection, so the first-occurrence rule decides alone. In the
    // first case a→b makes both FILE values b.mp3; b→c then takes the first of them, the one just
    // written, and the result reads c, b. The keys go the same way.
    const struct {
        const char* what;
        QString text;
        QList<TrackRename> renames;
        // In the last case the first rename leaves FILE="x KEY="k", where the fake value and the
        // quote after it now spell KEY="k". The second rename finds that before the real key, so
        // k2 lands there and the E element keeps k.
        QString expected;
    } cases[] = {
        {"fake name equal to a later track's file name",
         R"(<L FILE="a.mp3"/><L FILE="b.mp3"/><E KEY="V/:a.mp3"/><E KEY="V/:b.mp3"/>)",
         {{"a.mp3", "V/:a.mp3", "b.mp3", "V/:b.mp3"}, {"b.mp3", "V/:b.mp3", "c.mp3", "V/:c.mp3"}},
         R"(<L FILE="c.mp3"/><L FILE="b.mp3"/><E KEY="V/:c.mp3"/><E KEY="V/:b.mp3"/>)"},
        {"key played twice, file listed once",
         R"(<L FILE="a.mp3"/><E KEY="V/:a.mp3"/><E KEY="V/:a.mp3"/>)",
         {{"a.mp3", "V/:a.mp3", "x.mp3", "V/:x.mp3"}, {"a.mp3", "V/:a.mp3", "y.mp3", "V/:y.mp3"}},
         R"(<L FILE="x.mp3"/><E KEY="V/:x.mp3"/><E KEY="V/:y.mp3"/>)"},
        {"no FILE attribute: the key is still renamed",
         R"(<E KEY="V/:a.mp3"/>)", {{"a.mp3", "V/:a.mp3", "x.mp3", "V/:x.mp3"}}, R"(<E KEY="V/:x.mp3"/>)"},
        {"fake name holding FILE=\"…\" text is escaped and matches nothing later",
         R"(<L FILE="a"/><L FILE="b"/>)",
         {{"a", "k", "FILE=\"b\"", "k2"}, {"b", "k", "z", "k3"}},
         R"(<L FILE="FILE=&quot;b&quot;"/><L FILE="z"/>)"},
        {"fake value ending in KEY= makes the next value a key",
         R"(<L FILE="a"k"<E KEY="k"/>)",
         {{"a", "none", "x KEY=", "n"}, {"none", "k", "y", "k2"}},
         R"(<L FILE="x KEY="k2"<E KEY="k"/>)"},
    };
    for (const auto& c : cases) {
        // The plain rule is held to the handwritten results too, because the later tests take its
        // output as the measure for rename_tracks.
        EXPECT_EQ(rename_naively(c.text, c.renames), c.expected) << c.what;
        EXPECT_EQ(rename_tracks(c.text, c.renames), c.expected) << c.what;
    }
}

// With a collection present, the play's whole key chooses the entry. In the first case B's file is
// played first although A's entry comes first in the text; going by first occurrence alone would
// give b.mp3 to folder A.
TEST(RenameTracks, SameFileNameInTwoFoldersRenamesTheEntryOfThePlaysFolder) {
    // Collection entries by folder and file, then plays by key (V/:folder/:file).
    const auto text = [](const QList<std::pair<QString, QString>>& entries, const QStringList& keys) {
        QString t = "<COLLECTION>";
        // Each entry has VOLUME after FILE, so the key cannot be read off the tag from left to
        // right. Folder A with x.mp3 is located by V/:A/:x.mp3.
        for (const auto& [dir, file] : entries)
            t += "<ENTRY ><LOCATION DIR=\"/:" + dir + "/:\" FILE=\"" + file + "\" VOLUME=\"V\"></LOCATION></ENTRY>";
        t += "</COLLECTION>";
        for (const QString& key : keys) t += "<E KEY=\"" + key + "\"/>";
        return t;
    };
    // The file name is what follows the last "/:" of the key. The new key is derived from the fake
    // name unless a case passes its own, as the one with quotes in its key does.
    const auto rename = [](const QString& key, const QString& fake, const QString& fake_key = {}) {
        return TrackRename{key.mid(key.lastIndexOf("/:") + 2), key, fake, fake_key.isEmpty() ? TraktorKey(key).renamed(fake) : fake_key};
    };
    // In the third case the rename to 1.mp3 takes B's entry and the first play. The rename to
    // 2.mp3 finds that entry already renamed, leaves FILE alone and changes the second play's key
    // only. A's entry is still x.mp3 when 3.mp3 comes, and is renamed then.
    const struct {
        const char* what;
        QString text;
        QList<TrackRename> renames;
        QString expected;
    } cases[] = {
        {"the later folder's file played first",
         text({{"A", "x.mp3"}, {"B", "x.mp3"}}, {"V/:B/:x.mp3", "V/:A/:x.mp3"}),
         {rename("V/:B/:x.mp3", "b.mp3"), rename("V/:A/:x.mp3", "a.mp3")},
         text({{"A", "a.mp3"}, {"B", "b.mp3"}}, {"V/:B/:b.mp3", "V/:A/:a.mp3"})},
        {"the earlier folder's file played first",
         text({{"B", "x.mp3"}, {"A", "x.mp3"}}, {"V/:A/:x.mp3", "V/:B/:x.mp3"}),
         {rename("V/:A/:x.mp3", "a.mp3"), rename("V/:B/:x.mp3", "b.mp3")},
         text({{"B", "b.mp3"}, {"A", "a.mp3"}}, {"V/:A/:a.mp3", "V/:B/:b.mp3"})},
        {"a file played twice keeps its first fake name and leaves the other folder's file alone",
         text({{"A", "x.mp3"}, {"B", "x.mp3"}}, {"V/:B/:x.mp3", "V/:B/:x.mp3", "V/:A/:x.mp3"}),
         {rename("V/:B/:x.mp3", "1.mp3"), rename("V/:B/:x.mp3", "2.mp3"), rename("V/:A/:x.mp3", "3.mp3")},
         text({{"A", "3.mp3"}, {"B", "1.mp3"}}, {"V/:B/:1.mp3", "V/:B/:2.mp3", "V/:A/:3.mp3"})},
        {"a fake name equal to the file name of a later play's entry",
         text({{"A", "x.mp3"}, {"B", "y.mp3"}}, {"V/:B/:y.mp3", "V/:A/:x.mp3"}),
         {rename("V/:B/:y.mp3", "x.mp3"), rename("V/:A/:x.mp3", "y.mp3")},
         text({{"A", "y.mp3"}, {"B", "x.mp3"}}, {"V/:B/:x.mp3", "V/:A/:y.mp3"})},
        {"a key that no entry locates takes the first FILE found",
         text({{"A", "x.mp3"}, {"B", "x.mp3"}}, {"V/:C/:x.mp3"}),
         {rename("V/:C/:x.mp3", "c.mp3")},
         text({{"A", "c.mp3"}, {"B", "x.mp3"}}, {"V/:C/:c.mp3"})},
        {"a value holding a quote, renamed by the plain scan, follows the same rule",
         text({{"A", "x.mp3"}, {"B", "x.mp3"}}, {"V/:B/:x.mp3", "V/:A/:x.mp3"}),
         {rename("V/:B/:x.mp3", "b.mp3", "V/:B/:\"b\""), rename("V/:A/:x.mp3", "a.mp3")},
         text({{"A", "a.mp3"}, {"B", "b.mp3"}}, {"V/:B/:\"b\"", "V/:A/:a.mp3"})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rename_naively(c.text, c.renames), c.expected) << c.what;
        EXPECT_EQ(rename_tracks(c.text, c.renames), c.expected) << c.what;
    }
}

TEST(RenameTracks, SameAsThePlainRuleOnColliding) {
    // Small texts and names drawn from a handful of pieces, so that names collide, occur twice,
    // equal each other's fakes, and values create or break FILE=/KEY= before a quote.
    const QStringList pieces{"FILE=", "KEY=", "\"", "a", "b", " ", "x KEY=", "FILE=\"a\"", "KEY=\"b\"", "\"\""};
    // No piece spells "<COLLECTION", so these rounds test the first-occurrence rule and leave the
    // choice by folder to the test above. The empty value matters too: it searches for FILE="" and
    // KEY="", which the pieces can form.
    const QStringList values{"a", "b", "", "a b", "KEY=", "x FILE=", "x KEY="};
    const QStringList fakes{"a", "b", "", "KEY=", "a&b", "FILE=", "FILE=\"a\"", "b\""};
    // A fixed seed, so that a failing round comes again on the next run with the same standard
    // library.
    std::mt19937 gen(20240611);
    const auto pick = [&gen](const QStringList& list) {
        return list[std::uniform_int_distribution<qsizetype>(0, list.size() - 1)(gen)];
    };
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // Up to 30 pieces, and possibly none, so the empty text is covered as well.
        for (int i = std::uniform_int_distribution<int>(0, 30)(gen); i > 0; --i) text += pick(pieces);
        QList<TrackRename> renames;
        for (int i = std::uniform_int_distribution<int>(1, 6)(gen); i > 0; --i) {
            // Now and then a quote in a searched value, which the plain scan handles.
            const QString quote = round % 50 == 0 ? "\"" : "";
            // The initialisers in braces are evaluated from left to right, so the four picks draw
            // from the generator in a fixed order. Calling a function with them as arguments would
            // leave that order open.
            renames.append({pick(values) + quote, pick(values), pick(fakes), pick(values)});
        }
        // ASSERT stops at the first differing round; with 20000 of them an EXPECT could bury the
        // text that shows the difference.
        ASSERT_EQ(rename_tracks(text, renames), rename_naively(text, renames)) << text.toStdString();
    }
}

TEST(RenameTracks, SameAsThePlainRuleOnRealHistories) {
    const QStringList texts = traktor_texts();
    // Without the fixtures the loop would have nothing to compare and the test would pass emptily,
    // so it is reported as skipped.
    if (texts.isEmpty()) GTEST_SKIP() << testsupport::no_real_histories();
    for (const QString& text : texts) {
        const QList<HistoryTrack> tracks = get_history_tracks(text, ALL_TRACKS);
        QList<TrackRename> renames;
        // Tracks 0, 3, 6 and so on take their successor's real name, so when the successor is
        // renamed, its searched name may stand in the text twice. The bound on i + 1 gives the
        // last track a made-up name.
        for (qsizetype i = 0; i < tracks.size(); ++i) {
            // Every third track takes the next track's real file name as its fake one.
            const QString fake = i % 3 == 0 && i + 1 < tracks.size() ? tracks[i + 1].filename : QStringLiteral("Fake %1.mp3").arg(i);
            renames.append(rename_of(tracks[i], fake));
        }
        // Each history is compared even after another has failed, so one run shows which of them
        // differ.
        EXPECT_EQ(rename_tracks(text, renames), rename_naively(text, renames));
    }
}

// Checks the mockup through an XML parser instead of comparing text: what was escaped on writing
// must come back as the plain fake names, in the order of the plays.
TEST(RenameTracks, MockupReadsBackPlainFakeNames) {
    QStringList texts = traktor_texts();
    // A built history goes first, so there is something to check where the real ones are absent.
    texts.prepend(history(plays(3), plays(3), "3"));
    for (const QString& text : texts) {
        const QList<HistoryTrack> tracks = get_history_tracks(text, ALL_TRACKS);
        QList<TrackRename> renames;
        QStringList expected_keys;
        QSet<QString> expected_files;
        QSet<QString> seen_files;
        for (qsizetype i = 0; i < tracks.size(); ++i) {
            // The name holds the characters that must be escaped next to the ones that may stay, a
            // greater-than sign and an apostrophe. The number keeps the tracks apart.
            const QString fake = QStringLiteral("Fake %1 & <Co> \"Q\" > it's.mp3").arg(i);
            renames.append(rename_of(tracks[i], fake));
            // The key is held as the file writes it, with entities. Parsing it as an attribute of
            // a small element gives the plain form that the reader below will return.
            QXmlStreamReader key_reader("<K V=\"" + tracks[i].key.text() + "\"/>");
            key_reader.readNextStartElement();
            const QString plain_key = key_reader.attributes().value("V").toString();
            expected_keys.append(plain_key.left(plain_key.lastIndexOf("/:") + 2) + fake);
            // An entry is sure to take this track's fake name only at the first sight of its file
            // name, and only if the history has such a FILE. A second track of that name may find
            // it already renamed, so its fake is not demanded.
            if (!seen_files.contains(tracks[i].filename) && text.contains("FILE=\"" + tracks[i].filename + "\""))
                expected_files.insert(fake);
            seen_files.insert(tracks[i].filename);
        }
        const QStringList extra{tracks[0].key.renamed("Extra & 1.mp3"), tracks[0].key.renamed("Extra <2>.mp3")};
        // The count asked for includes the two added plays. Renaming comes first, so the playlist
        // step sees the new keys and puts the extra ones after them.
        const QString mockup = _set_playlist_entries(rename_tracks(text, renames), int(tracks.size()) + 2, extra);

        QStringList keys;
        QSet<QString> files;
        QXmlStreamReader xml(mockup);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            const QXmlStreamAttributes a = xml.attributes();
            // A play is a PRIMARYKEY of type TRACK or STEM; keys of other types are not plays and
            // would upset the list.
            if (xml.name() == u"PRIMARYKEY" && (a.value("TYPE") == u"TRACK" || a.value("TYPE") == u"STEM"))
                keys.append(a.value("KEY").toString());
            if (a.hasAttribute("FILE")) files.insert(a.value("FILE").toString());
        }
        // A badly escaped name would end the parse early, and the lists would be short for a
        // reason the comparisons below do not show.
        ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        // The extra keys were derived from the first track, so they are expected in its folder.
        const QString folder = expected_keys[0].left(expected_keys[0].lastIndexOf("/:") + 2);
        expected_keys << folder + "Extra & 1.mp3" << folder + "Extra <2>.mp3";
        EXPECT_EQ(keys, expected_keys);
        // Containment, not equality: the collection may also hold files that were not played,
        // which keep their names.
        EXPECT_TRUE(files.contains(expected_files));
        // An empty set is contained in any other, so without this line the check above could pass
        // with no file renamed.
        EXPECT_FALSE(expected_files.isEmpty());
    }
}

// ---- playlist entries -----------------------------------------------------------------------

TEST(SetPlaylistEntries, CutsSurplusEntriesKeepingWhatFollows) {
    const QList<Play> forty = plays(40);
    // An entry ends with its "</ENTRY>": the line end after the fortieth stays.
    EXPECT_EQ(_set_playlist_entries(history(forty, forty, "40"), 35, {}),
              history(forty, forty.mid(0, 35), "35").replace("</PLAYLIST>", "\n</PLAYLIST>"));

    // The cut runs from the last kept entry to the end of the last surplus one, so "between" goes
    // with it. What follows the last entry, its line end and "after", stays.
    const QString e1 = play_text({"k1"}), e2 = play_text({"k2"}), e3 = play_text({"k3"});
    EXPECT_EQ(_set_playlist_entries("<PLAYLISTS><PLAYLIST ENTRIES=\"3\">" + e1 + e2 + "between" + e3 + "after</PLAYLIST></PLAYLISTS>", 1, {}),
              "<PLAYLISTS><PLAYLIST ENTRIES=\"1\">" + e1 + "\nafter</PLAYLIST></PLAYLISTS>");
}

TEST(SetPlaylistEntries, CountWithoutExtraKeys) {
    const QList<Play> twenty = plays(20);
    EXPECT_EQ(_set_playlist_entries(history(twenty, twenty, "99"), 20, {}), history(twenty, twenty, "20"));
    // Asked for 25 with no keys to add, the playlist still holds 20 plays, and the count says 20.
    // It follows the entries present, not the number wanted.
    EXPECT_EQ(_set_playlist_entries(history(twenty, twenty, "99"), 25, {}), history(twenty, twenty, "20"));
    // Without a PLAYLISTS section the text comes back unchanged. The extra key is not added, and
    // the collection's own ENTRIES is not mistaken for the playlist's.
    const QString no_section = "<COLLECTION ENTRIES=\"1\">" + play_text({"k"});
    EXPECT_EQ(_set_playlist_entries(no_section, 0, {"x"}), no_section);
}

TEST(SetPlaylistEntries, ExtraKeysFollowTheLastEntry) {
    QList<Play> twenty = plays(20);
    twenty.last().start = 86000;
    // The expected decks below depend on this: added plays alternate from the last deck, so after
    // 0 come 1, 0, 1.
    ASSERT_EQ(twenty.last().deck, 0);
    // Each added play starts one average duration after the one before: 86000 + 300 = 86300, then
    // 86600 wraps to 200, then 500.
    const QList<Play> added{{"X", 1, "300.0", 86300}, {"Y", 0, "300.0", 200}, {"Z", 1, "300.0", 500}};
    // Past midnight the added plays carry the next day's date (17 to 18 November 2024), so
    // that a player sorting by date keeps them after the last play.
    QString expected = history(twenty, twenty + added, "23");
    // X starts before midnight and keeps the date. 132646161 is 2024 × 65536 + 5 × 256 + 17, so
    // the next day is one more.
    for (const char* key : {"Y", "Z"}) {
        const qsizetype at = expected.indexOf(QStringLiteral("STARTDATE=\"132646161\""), expected.indexOf(QStringLiteral("KEY=\"%1\"").arg(key)));
        // 21 is the length of STARTDATE="132646161": eleven characters up to the opening quote,
        // nine digits and the closing quote.
        expected.replace(at, 21, QStringLiteral("STARTDATE=\"132646162\""));
    }
    EXPECT_EQ(_set_playlist_entries(history(twenty, twenty, "20"), 23, {"X", "Y", "Z"}), expected);

    // A set over several days: the added play takes the last play's date, not the first's.
    QList<Play> days = plays(2);
    QString over_days = history(days, days, "2");
    // The last occurrence belongs to the second play, which moves four days on while the first
    // keeps its date. If the added play took the first play's date, the check below would fail.
    over_days.replace(over_days.lastIndexOf("STARTDATE=\"132646161\""), 21, "STARTDATE=\"132646165\"");
    const QString lengthened = _set_playlist_entries(over_days, 3, {"X"});
    EXPECT_TRUE(lengthened.contains("<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"X\"></PRIMARYKEY>\n<EXTENDEDDATA DECK=\"1\" DURATION=\"300.0\" "
                                    "EXTENDEDTYPE=\"HistoryData\" PLAYEDPUBLIC=\"1\" STARTDATE=\"132646165\""))
        << lengthened.toStdString();

    // Without durations, start times or a date: 210 seconds from midnight, date "0".
    const QString bare = "<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"k\"></PRIMARYKEY>\n<EXTENDEDDATA DECK=\"1\"></EXTENDEDDATA>\n</ENTRY>\n";
    // The repeated play was on deck 1, so the added one is on deck 0. A missing start time counts
    // as 0, and 0 + 210 gives the start of 210.
    const QString synthetic =
        "<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"a\"></PRIMARYKEY>\n<EXTENDEDDATA DECK=\"0\" DURATION=\"210.0\" "
        "EXTENDEDTYPE=\"HistoryData\" PLAYEDPUBLIC=\"1\" STARTDATE=\"0\" STARTTIME=\"210\"></EXTENDEDDATA>\n</ENTRY>\n";
    EXPECT_EQ(_set_playlist_entries("<PLAYLISTS><PLAYLIST ENTRIES=\"1\">" + bare + "</PLAYLIST></PLAYLISTS>", 2, {"a"}),
              "<PLAYLISTS><PLAYLIST ENTRIES=\"2\">" + bare + synthetic + "</PLAYLIST></PLAYLISTS>");
    // An empty playlist starts from deck 0, so the first added entry plays on deck 1.
    EXPECT_TRUE(_set_playlist_entries("<PLAYLISTS><PLAYLIST ENTRIES=\"0\"></PLAYLIST></PLAYLISTS>", 1, {"a"})
                    .contains("KEY=\"a\"></PRIMARYKEY>\n<EXTENDEDDATA DECK=\"1\" DURATION=\"210.0\""));
    // Without "</PLAYLIST>" nothing is added, and the count says what the playlist holds.
    EXPECT_EQ(_set_playlist_entries("<PLAYLISTS><PLAYLIST ENTRIES=\"7\">" + bare + "</PLAYLISTS>", 3, {"a", "b"}),
              "<PLAYLISTS><PLAYLIST ENTRIES=\"1\">" + bare + "</PLAYLISTS>");
}

TEST(SetPlaylistEntries, FailsWithoutDeckOrWithABadDuration) {
    // Adding a play needs the last one's deck and the durations. The first entry has no deck, the
    // second a deck that is no number, the third a duration that cannot be read; the message must
    // name the attribute or the bad value.
    const struct {
        QString entry;
        QString said;
    } cases[] = {
        {"<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"k\"></PRIMARYKEY><EXTENDEDDATA DURATION=\"1\"></EXTENDEDDATA></ENTRY>", "DECK"},
        {"<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"k\"></PRIMARYKEY><EXTENDEDDATA DECK=\"x\"></EXTENDEDDATA></ENTRY>", "DECK"},
        {"<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"k\"></PRIMARYKEY><EXTENDEDDATA DECK=\"1\" DURATION=\"1..\"></EXTENDEDDATA></ENTRY>", "1.."},
    };
    for (const auto& c : cases) {
        const QString text = "<PLAYLISTS><PLAYLIST ENTRIES=\"1\">" + c.entry + "</PLAYLIST></PLAYLISTS>";
        try {
            _set_playlist_entries(text, 2, {"a"});
            // Reached only when the call returns, so a call that does not throw is reported and
            // does not pass silently.
            ADD_FAILURE() << c.entry.toStdString();
        } catch (const Failure& f) {
            EXPECT_TRUE(f.description().contains(c.said)) << f.what();
        }
        EXPECT_NO_THROW(_set_playlist_entries(text, 2, {}));  // nothing to add: nothing read
    }
}

TEST(SetPlaylistEntries, CountGoesOnlyIntoPlaylistTags) {
    // Both counts stand before the PLAYLISTS section and must still be 9 afterwards, even the one
    // in a PLAYLIST tag.
    const QString before = "<COLLECTION ENTRIES=\"9\"><PLAYLIST ENTRIES=\"9\">";
    // The tags around the real ones look like targets and are not: SUBNODES has an ENTRIES of its
    // own, and PLAYLISTENTRIES only begins like PLAYLIST. The real tags bring a line break after
    // the name, a greater-than sign inside a quoted value and ENTRIES given twice, where both are
    // set.
    const QString section =
        "<PLAYLISTS><SUBNODES COUNT=\"2\" ENTRIES=\"9\"><PLAYLIST ENTRIES=\"9\" UUID=\"1\">%1</PLAYLIST>"
        "<PLAYLIST\nTYPE=\"P\" ENTRIES=\"\"></PLAYLIST><PLAYLISTENTRIES=\"9\"><PLAYLIST ENTRIES=\"9\" X=\"a>\" ENTRIES=\"9\">"
        "</PLAYLISTS>";
    const QString entries = play_text({"k1"}) + play_text({"k2"});
    const QString expected =
        "<PLAYLISTS><SUBNODES COUNT=\"2\" ENTRIES=\"9\"><PLAYLIST ENTRIES=\"2\" UUID=\"1\">%1</PLAYLIST>"
        "<PLAYLIST\nTYPE=\"P\" ENTRIES=\"2\"></PLAYLIST><PLAYLISTENTRIES=\"9\"><PLAYLIST ENTRIES=\"2\" X=\"a>\" ENTRIES=\"2\">"
        "</PLAYLISTS>";
    // Five plays are asked for with no keys to add, so the two present give the count. It goes
    // into each playlist tag of the section, also the ones that hold no entries.
    EXPECT_EQ(_set_playlist_entries(before + section.arg(entries) + "x", 5, {}), before + expected.arg(entries) + "x");
}

// ---- time -----------------------------------------------------------------------------------

TEST(TimeOfDay, WrapsIntoOneDay) {
    // Negative times count back from midnight, which the % operator alone does not do, as its
    // result takes the sign of the dividend: three days and five seconds before midnight give
    // 86400 - 5 = 86395.
    const struct {
        qint64 in, out;
    } cases[] = {{0, 0}, {86399, 86399}, {86400, 0}, {-1, 86399}, {-3 * 86400 - 5, 86395}, {200000, 27200}};
    for (const auto& c : cases) EXPECT_EQ(wrap_day(c.in), c.out) << c.in;
    EXPECT_EQ(shift_time(300, -600), 86100);
    // Adding a day to the largest qint64 would overflow, so the time must be wrapped before the
    // shift is added. A shift of a whole day then changes nothing.
    EXPECT_EQ(shift_time(std::numeric_limits<qint64>::max(), 86400), wrap_day(std::numeric_limits<qint64>::max()));
}

// The offset is the time from the end of the last play to the stamp in the file name. Here the
// play ends at 82000 + 300.5 and the stamp 23h30m00s is 84600, which comes out as 2300 whole
// seconds.
TEST(ShutdownOffset, StampTimeAfterTheLastTrack) {
    QList<Play> p = plays(20);
    p.last().start = 82000;
    p.last().duration = "300.5";
    const QString text = history(p, p, "20");
    EXPECT_EQ(shutdown_offset(text, "history_2025y01m02d_23h30m00s"), 2300);
    // The stamp is found in any letter case and with other text after it.
    EXPECT_EQ(shutdown_offset(text, "HISTORY_2025Y01M02D_23H30M00S copy"), 2300);
    // Across midnight: the play ends at 86000 and the stamp is 600, so the difference of -85400
    // wraps to 1000.
    p.last().start = 85700;
    p.last().duration = "300";
    EXPECT_EQ(shutdown_offset(history(p, p, "20"), "history_2025y01m02d_00h10m00s"), 1000);
    EXPECT_EQ(shutdown_offset(text, "no stamp"), 0);
    // A start and a duration outside a playlist entry are no play, so there is no last track to
    // measure from and the offset is 0.
    EXPECT_EQ(shutdown_offset("STARTTIME=\"1\" DURATION=\"1\"", "history_2025y01m02d_00h10m00s"), 0);
    // A duration that cannot be read ends in a Failure here. mockup_end_time, by contrast, logs a
    // warning and goes on.
    p.last().duration = "3.0.0";
    EXPECT_THROW(shutdown_offset(history(p, p, "20"), "history_2025y01m02d_23h30m00s"), Failure);
}

TEST(ShiftStartTimes, NudgesEveryStartAndTheLast) {
    const QString text = "<A STARTTIME=\"300\"/><B STARTTIME=\"x\"/><C STARTTIME=\"1000\"/><D STARTTIME=\"86000\"/>";
    // The start nudge moves each readable start, the end nudge the last one alone, and the two add
    // up there: 86000 + 60 + 600 = 86660, which wraps to 260. The value "x" stays as it is. A
    // nudge of zero is not logged.
    const struct {
        qint64 start_nudge, end_nudge;
        QString expected;
        QStringList log;
    } cases[] = {
        {300, 0, "<A STARTTIME=\"600\"/><B STARTTIME=\"x\"/><C STARTTIME=\"1300\"/><D STARTTIME=\"86300\"/>",
         {"ok: Start nudge: +5min"}},
        {-600, 0, "<A STARTTIME=\"86100\"/><B STARTTIME=\"x\"/><C STARTTIME=\"400\"/><D STARTTIME=\"85400\"/>",
         {"ok: Start nudge: -10min"}},
        {0, -600, "<A STARTTIME=\"300\"/><B STARTTIME=\"x\"/><C STARTTIME=\"1000\"/><D STARTTIME=\"85400\"/>",
         {"ok: End nudge: -10min"}},
        {60, 600, "<A STARTTIME=\"360\"/><B STARTTIME=\"x\"/><C STARTTIME=\"1060\"/><D STARTTIME=\"260\"/>",
         {"ok: Start nudge: +1min", "ok: End nudge: +10min"}},
        {0, 0, text, {}},
    };
    for (const auto& c : cases) {
        Logged logged;
        EXPECT_EQ(shift_start_times(text, c.start_nudge, c.end_nudge, logged.fn()), c.expected);
        EXPECT_EQ(logged.lines, c.log);
    }
    Logged logged;
    // With no start time to move, nothing is logged either, although both nudges are set.
    EXPECT_EQ(shift_start_times("no times", 300, 300, logged.fn()), "no times");
    EXPECT_TRUE(logged.lines.isEmpty());
}

TEST(MockupEndTime, MovesThePrefixTimeToTheEnd) {
    QList<Play> p = plays(20);
    p.last().start = 82000;
    p.last().duration = "300.5";
    const QString source = history(p, p, "20");
    // Taken from the source before any shift, with the source's own stamp. It carries the gap of
    // 2300 seconds between the last play's end and the stamp over to the mockup.
    const qint64 offset = shutdown_offset(source, "history_2025y01m02d_23h30m00s");
    Logged logged;
    const QString shifted = shift_start_times(source, 0, 600, logged.fn());
    // The end nudge puts the last start at 82600. With its 300.5 seconds and the offset of 2300
    // that makes 85200, which is 23h40m00s. The date in the prefix is kept.
    EXPECT_EQ(mockup_end_time(shifted, "history_2026y03m04d_23h30m00s", 20, 20, offset, logged.fn()),
              "history_2026y03m04d_23h40m00s");
    // Unmoved and not longer: the source's own time.
    EXPECT_EQ(mockup_end_time(source, "history_2026y03m04d_00h00m00s", 20, 20, offset, logged.fn()),
              "history_2026y03m04d_23h30m00s");
    // The one line comes from shift_start_times; computing the end time has added none.
    EXPECT_EQ(logged.lines, QStringList{"ok: End nudge: +10min"});

    // 30 tracks of 240 seconds lengthened to 35: six average durations after the last start.
    QList<Play> thirty = plays(30);
    for (Play& t : thirty) t.duration = "240.0";
    // One duration for the last play itself and five for the plays from 31 to 35: 49000 + 6 × 240
    // + 1000 = 51440, or 14h17m20s. The text still holds 30 plays; the length wanted is passed in
    // as a number.
    const qint64 end = wrap_day(thirty.last().start + 6 * 240 + 1000);
    // The prefix holds two stamps, and both get the new time.
    EXPECT_EQ(mockup_end_time(history(thirty, thirty, "30"), "x_history_2026y03m04d_23h30m00s_history_2026y03m04d_01h00m00s",
                              35, 30, 1000, logged.fn()),
              QString::asprintf("x_history_2026y03m04d_%02lldh%02lldm%02llds_history_2026y03m04d_%02lldh%02lldm%02llds",
                                end / 3600, end / 60 % 60, end % 60, end / 3600, end / 60 % 60, end % 60));
}

TEST(MockupEndTime, KeepsThePrefixWhenItCannot) {
    QList<Play> p = plays(3);
    const QString text = history(p, p, "3");
    Logged logged;
    // A month of one digit or capital letters make no stamp here, stricter than shutdown_offset,
    // which accepts capitals.
    for (const QString& prefix : {QString("history_2026y3m04d_23h30m00s"), QString("HISTORY_2026Y03M04D_23H30M00S")})
        EXPECT_EQ(mockup_end_time(text, prefix, 3, 3, 0, logged.fn()), prefix);
    EXPECT_EQ(mockup_end_time("no playlist", "history_2026y03m04d_23h30m00s", 3, 3, 0, logged.fn()),
              "history_2026y03m04d_23h30m00s");
    EXPECT_TRUE(logged.lines.isEmpty());

    // A duration that cannot be read must not end the job at this point: the prefix comes back
    // unchanged, and one warning names the bad value.
    p.last().duration = "1.2.3";
    EXPECT_EQ(mockup_end_time(history(p, p, "3"), "history_2026y03m04d_23h30m00s", 3, 3, 0, logged.fn()),
              "history_2026y03m04d_23h30m00s");
    ASSERT_EQ(logged.lines.size(), 1);
    EXPECT_TRUE(logged.lines[0].startsWith("warn: end time calc error: ")) << logged.lines[0].toStdString();
    EXPECT_TRUE(logged.lines[0].contains("1.2.3"));
}

TEST(MockupBaseName, StampReplacedByThePrefix) {
    // The stamp is found in either letter case, and the prefix goes in literally: \1 and $1 in it
    // are text, not references to captured groups. It need not be a stamp itself. Without a
    // prefix, or without a stamp to replace, the name stays.
    const struct {
        QString base;
        std::optional<QString> prefix;
        QString expected;
    } cases[] = {
        {"HISTORY_2025y01m02d_23h30m00s", "history_2026y3m04d_23h30m00s", "history_2026y3m04d_23h30m00s"},
        {"a history_2025y01m02d_23h30m00s b", "p\\1$1", "a p\\1$1 b"},
        {"history_2025y01m02d_23h30m00s", std::nullopt, "history_2025y01m02d_23h30m00s"},
        {"my set", "history_2026y03m04d_23h30m00s", "my set"},
    };
    for (const auto& c : cases) EXPECT_EQ(mockup_base_name(c.base, c.prefix), c.expected) << c.base.toStdString();
}

// Traktor packs a play's date as year × 65536 + month × 256 + day. A chosen date moves the
// first play's to it and keeps every other play's distance in days.
TEST(SetPlayDates, FollowTheChosenDateKeepingDaysAfterMidnight) {
    // Packed dates sort like calendar dates but cannot be subtracted to count days: 31 December
    // 2023 is 132582431 and the next day 132645121. Distances have to be taken between calendar
    // dates.
    const auto packed = [](int y, int m, int d) { return QString::number(qint64(y) * 65536 + m * 256 + d); };
    const auto plays_on = [](const QStringList& dates) {
        QString text = "<PLAYLIST ENTRIES=\"3\" TYPE=\"PROTOCOL\">";
        for (const QString& date : dates)
            text += "<ENTRY><EXTENDEDDATA DECK=\"1\" STARTDATE=\"" + date + "\" STARTTIME=\"100\"></EXTENDEDDATA></ENTRY>";
        return text + "</PLAYLIST>";
    };
    const QString evening = packed(2019, 10, 18), after_midnight = packed(2019, 10, 19);
    // The distance is measured from the first play. In the first case the third play is one day
    // after it, so a first play moved to 31 December 2023 takes the third to 1 January 2024. A
    // first value that is no date gives nothing to measure from, so the plays all take the chosen
    // day.
    const struct {
        const char* why;
        QStringList source;
        std::optional<QString> prefix;
        QStringList expected;
    } cases[] = {
        {"a set past midnight", {evening, evening, after_midnight}, "history_2023y12m31d_22h10m03s",
         {packed(2023, 12, 31), packed(2023, 12, 31), packed(2024, 1, 1)}},
        {"into a leap day", {evening, after_midnight}, "history_2024y02m28d_00h00m00s",
         {packed(2024, 2, 28), packed(2024, 2, 29)}},
        {"a value that is no date takes the chosen one", {evening, "0", after_midnight},
         "history_2023y06m01d_00h00m00s", {packed(2023, 6, 1), packed(2023, 6, 1), packed(2023, 6, 2)}},
        {"a first value that is no date: every play on the chosen day", {"7", after_midnight},
         "history_2023y06m01d_00h00m00s", {packed(2023, 6, 1), packed(2023, 6, 1)}},
        {"no date chosen", {evening, after_midnight}, std::nullopt, {evening, after_midnight}},
        {"a prefix without a stamp", {evening}, "set", {evening}},
        {"a stamp that is no date", {evening}, "history_2023y13m01d_00h00m00s", {evening}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(set_play_dates(plays_on(c.source), c.prefix), plays_on(c.expected)) << c.why;
    }
    // Only the digits of STARTDATE change; the collection's dates and a value of no digits stay.
    const QString other = "<ENTRY RESTARTDATE=\"x\" STARTDATE=\"" + evening + "\" LAST_PLAYED=\"2019/10/18\">";
    EXPECT_EQ(set_play_dates(other, "history_2023y12m31d_22h10m03s"),
              "<ENTRY RESTARTDATE=\"x\" STARTDATE=\"" + packed(2023, 12, 31) + "\" LAST_PLAYED=\"2019/10/18\">");
}

// The note is empty when the name has a stamp in any letter case, so a caller can tell by that
// whether there is something to say.
TEST(DateWithoutStampNote, SaidOnlyForANameWithoutAStamp) {
    EXPECT_EQ(date_without_stamp_note("set.nml"),
              "the file name holds no history stamp: the date changes the plays' dates only.");
    EXPECT_EQ(date_without_stamp_note("History_2024Y05M17D_22H10M03S.nml"), "");
}

TEST(SetPlaylistEntries, CutAndCountWorkOnPlays) {
    const QString stem = play_text({.key = "s", .type = "STEM"});
    const QString other = play_text({.key = "f", .type = "FOLDER"});
    const QString e1 = play_text({"k1"}), e2 = play_text({"k2"});
    const auto playlist = [](const QString& count, const QString& entries) {
        return "<PLAYLISTS><PLAYLIST ENTRIES=\"" + count + "\">" + entries + "</PLAYLIST></PLAYLISTS>";
    };
    // A stem play counts like a track: two plays kept.
    EXPECT_EQ(_set_playlist_entries(playlist("3", stem + e1 + e2), 2, {}), playlist("2", stem + e1 + "\n"));
    // An entry of another shape is no play, but the playlist holds it, so it is counted.
    EXPECT_EQ(_set_playlist_entries(playlist("3", e1 + other + e2), 1, {}), playlist("2", e1 + other + "\n"));
    // Two plays are wanted and two are there, so nothing is cut. The count is still 3, as it
    // includes the entry that is no play.
    EXPECT_EQ(_set_playlist_entries(playlist("3", e1 + other + e2), 2, {}), playlist("3", e1 + other + e2));
    // Added entries carry the type of the play they repeat.
    const QString added = _set_playlist_entries(playlist("2", e1 + e2), 5, {"x", "y", "beatport://tracks/1"},
                                                {PlayType::stem, PlayType::track, PlayType::streamed});
    EXPECT_TRUE(added.contains("<ENTRY><PRIMARYKEY TYPE=\"STEM\" KEY=\"x\">"));
    EXPECT_TRUE(added.contains("<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"y\">"));
    EXPECT_TRUE(added.contains("<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"beatport://tracks/1\">"));
    EXPECT_TRUE(added.contains("ENTRIES=\"5\""));
}

TEST(CollectionTags, RenamedFilesTakeTheFakeTitleAndArtist) {
    // This entry's key is V/:M/:a.mp3, made of VOLUME, DIR and FILE; VOLUMEID takes no part in it.
    const QString loc = "<LOCATION DIR=\"/:M/:\" FILE=\"a.mp3\" VOLUME=\"V\" VOLUMEID=\"V\"></LOCATION>";
    const QString other = "<ENTRY TITLE=\"Keep\" ARTIST=\"Me\"><LOCATION DIR=\"/:M/:\" FILE=\"b.mp3\" VOLUME=\"V\"></LOCATION></ENTRY>";
    const auto collection = [&](const QString& tag) {
        return "<COLLECTION ENTRIES=\"2\">" + tag + loc + "<INFO KEY=\"Am\"></INFO></ENTRY>\n" + other + "</COLLECTION>";
    };
    // In the first case the name is split at its first " - ": the artist is New & Co, and the
    // title keeps the second separator. A name without one empties an ARTIST that is there, so
    // that the real artist does not stay behind, but adds none where there was none.
    const struct {
        const char* what;
        QString tag, fake, expected;
    } cases[] = {
        {"split at the first separator", "<ENTRY A=\"1\" TITLE=\"Real\" ARTIST=\"Real Artist\" B=\"2\">",
         "New & Co - Big - \"Tune\" <1>", "<ENTRY A=\"1\" TITLE=\"Big - &quot;Tune&quot; &lt;1>\" ARTIST=\"New &amp; Co\" B=\"2\">"},
        {"no separator: all title, empty artist", "<ENTRY TITLE=\"Real\" ARTIST=\"Real Artist\">", "Solo",
         "<ENTRY TITLE=\"Solo\" ARTIST=\"\">"},
        {"artist first", "<ENTRY ARTIST=\"Real Artist\" TITLE=\"Real\">", "X - Y", "<ENTRY ARTIST=\"X\" TITLE=\"Y\">"},
        {"no artist attribute", "<ENTRY TITLE=\"Real\" GENRE=\"g\">", "X - Y", "<ENTRY TITLE=\"Y\" ARTIST=\"X\" GENRE=\"g\">"},
        {"no title attribute", "<ENTRY ARTIST=\"Real\">", "X - Y", "<ENTRY TITLE=\"Y\" ARTIST=\"X\">"},
        {"neither", "<ENTRY LOCK=\"1\">", "X - Y", "<ENTRY LOCK=\"1\" TITLE=\"Y\" ARTIST=\"X\">"},
        {"neither, and no artist", "<ENTRY LOCK=\"1\">", "Y", "<ENTRY LOCK=\"1\" TITLE=\"Y\">"},
        {"a name ending in TITLE is no TITLE", "<ENTRY SUBTITLE=\"s\" TITLE=\"Real\" ARTIST=\"R\">", "X - Y",
         "<ENTRY SUBTITLE=\"s\" TITLE=\"Y\" ARTIST=\"X\">"},
    };
    for (const auto& c : cases) {
        QHash<QString, QString> names{{"V/:M/:a.mp3", c.fake}};
        EXPECT_EQ(set_collection_tags(collection(c.tag), names), collection(c.expected)) << c.what;
    }
    // A key that has no collection entry changes nothing.
    EXPECT_EQ(set_collection_tags(collection("<ENTRY TITLE=\"T\">"), {{"V/:M/:c.mp3", "X - Y"}}),
              collection("<ENTRY TITLE=\"T\">"));
    // A streamed track's entry is found by its address.
    const QString streamed = "<COLLECTION ENTRIES=\"1\"><ENTRY MODIFIED_DATE=\"2025/3/14\" TITLE=\"I Love You So\" "
                             "ARTIST=\"Sugar Hill\"><LOCATION WEBADDRESS=\"beatport://tracks/18339259\"></LOCATION>\n</ENTRY>\n</COLLECTION>";
    EXPECT_EQ(set_collection_tags(streamed, {{"beatport://tracks/18339259", "Fake & Co - Tune"}}),
              "<COLLECTION ENTRIES=\"1\"><ENTRY MODIFIED_DATE=\"2025/3/14\" TITLE=\"Tune\" ARTIST=\"Fake &amp; Co\"><LOCATION "
              "WEBADDRESS=\"beatport://tracks/18339259\"></LOCATION>\n</ENTRY>\n</COLLECTION>");
}

// A played file's entry loses what names it beyond its title and artist; everything else of its
// elements stays byte for byte, and so does the entry of a file not renamed.
TEST(CollectionTags, IdentifyingTextsOfPlayedFilesGo) {
    const QString played =
        "<ENTRY TITLE=\"Real\" ARTIST=\"Real Artist\"><LOCATION DIR=\"/:M/:\" FILE=\"a.mp3\" VOLUME=\"V\"></LOCATION>\n"
        "<ALBUM OF_TRACKS=\"12\" TITLE=\"Arcane &amp; Attic\" TRACK=\"3\"></ALBUM>\n"
        "<MODIFICATION_INFO AUTHOR_TYPE=\"user\"></MODIFICATION_INFO>\n"
        "<INFO BITRATE=\"320000\" GENRE=\"Techno\" LABEL=\"Native Instruments\" COMMENT=\"(Extended mix)\"  REMIXER=\"Someone\" "
        "PRODUCER=\"P\" MIX=\"Dub\" CATALOG_NO=\"TRANSA613\" KEY=\"Am\" COVERARTID=\"074/K4VW\"></INFO>\n"
        "<INFOS LABEL=\"not the INFO element\"></INFOS>\n"
        "<CUE_V2 NAME=\"AutoGrid\" START=\"3.5\"></CUE_V2>\n</ENTRY>\n";
    // Gone are the album's TITLE and, from INFO, LABEL, COMMENT, REMIXER, PRODUCER, MIX and
    // CATALOG_NO. Each takes the white space before it along, even the double space before
    // REMIXER, so GENRE and KEY end up one space apart. INFOS has a LABEL too, but is another
    // element.
    const QString kept =
        "<ENTRY TITLE=\"Fake\" ARTIST=\"New\"><LOCATION DIR=\"/:M/:\" FILE=\"a.mp3\" VOLUME=\"V\"></LOCATION>\n"
        "<ALBUM OF_TRACKS=\"12\" TRACK=\"3\"></ALBUM>\n"
        "<MODIFICATION_INFO AUTHOR_TYPE=\"user\"></MODIFICATION_INFO>\n"
        "<INFO BITRATE=\"320000\" GENRE=\"Techno\" KEY=\"Am\" COVERARTID=\"074/K4VW\"></INFO>\n"
        "<INFOS LABEL=\"not the INFO element\"></INFOS>\n"
        "<CUE_V2 NAME=\"AutoGrid\" START=\"3.5\"></CUE_V2>\n</ENTRY>\n";
    const QString other = "<ENTRY TITLE=\"T\"><LOCATION DIR=\"/:M/:\" FILE=\"b.mp3\" VOLUME=\"V\"></LOCATION>\n"
                          "<ALBUM TITLE=\"Stays\"></ALBUM><INFO LABEL=\"Stays\"></INFO></ENTRY>\n";
    const auto collection = [](const QString& entries) { return "<COLLECTION ENTRIES=\"2\">" + entries + "</COLLECTION>"; };
    const QHash<QString, QString> names{{"V/:M/:a.mp3", "New - Fake"}};
    EXPECT_EQ(set_collection_tags(collection(played + other), names), collection(kept + other));

    // Any other such attribute that shows a real text of the set goes too: a promo pool's stamp
    // written into GENRE as well as LABEL.
    const QString stamped = "<ENTRY TITLE=\"Real\"><LOCATION DIR=\"/:M/:\" FILE=\"a.mp3\" VOLUME=\"V\"></LOCATION>"
                            "<INFO GENRE=\"FORDJ.UK\" KEY=\"fordj.uk\" LABEL=\"FORDJ.UK\" PLAYCOUNT=\"1\"></INFO></ENTRY>";
    // GENRE and KEY go because they show the given text, KEY in lower case, so letter case does
    // not matter. PLAYCOUNT shows nothing of it and stays.
    EXPECT_EQ(set_collection_tags(collection(stamped), names, text::RealTextFinder({.others = {"FORDJ.UK"}})),
              collection("<ENTRY TITLE=\"Fake\" ARTIST=\"New\"><LOCATION DIR=\"/:M/:\" FILE=\"a.mp3\" VOLUME=\"V\"></LOCATION>"
                         "<INFO PLAYCOUNT=\"1\"></INFO></ENTRY>"));
}

TEST(KeepCollectionEntries, FilesNoLongerPlayedLeaveTheCollection) {
    const auto entry = [](const QString& dir, const QString& file) {
        return "<ENTRY TITLE=\"T " + file + "\" ARTIST=\"A\"><LOCATION DIR=\"/:" + dir + "/:\" FILE=\"" + file +
               "\" VOLUME=\"V\"></LOCATION>\n<INFO PLAYTIME=\"1\"></INFO>\n</ENTRY>";
    };
    // The keys to keep are compared as the file writes them, so the second file appears as "b
    // &amp; c.mp3" in the sets below. The third shares its file name with the first and differs in
    // the folder alone.
    const QString a = entry("M", "a.mp3"), b = entry("M", "b &amp; c.mp3"), a_elsewhere = entry("N", "a.mp3");
    const QString no_file = "<ENTRY TITLE=\"Stream\"><INFO PLAYTIME=\"1\"></INFO></ENTRY>";
    const QString streamed = "<ENTRY TITLE=\"S\" ARTIST=\"A\"><LOCATION WEBADDRESS=\"beatport://tracks/7\"></LOCATION>\n</ENTRY>";
    // The playlist's own ENTRIES of 9 stands after the collection and must come through untouched.
    const QString rest = "</COLLECTION>\n<PLAYLISTS><PLAYLIST ENTRIES=\"9\"></PLAYLIST></PLAYLISTS>";
    // The new count is the number of entries left, including one without a file: of a, no_file and
    // b only b is dropped, so 3 becomes 2. When nothing is dropped the text is not touched at all,
    // and a wrong 7 stays 7.
    const struct {
        const char* what;
        QString tag, entries;
        QSet<QString> played;
        QString expected;
    } cases[] = {
        {"the unplayed file goes with the white space after it; the count follows", "<COLLECTION ENTRIES=\"2\">",
         a + "\n" + b + "\n", {"V/:M/:a.mp3"}, "<COLLECTION ENTRIES=\"1\">" + a + "\n"},
        {"the first entry goes", "<COLLECTION ENTRIES=\"2\">", a + "\n" + b + "\n", {"V/:M/:b &amp; c.mp3"},
         "<COLLECTION ENTRIES=\"1\">" + b + "\n"},
        {"the same file name in another folder is another file", "<COLLECTION ENTRIES=\"3\">",
         a + "\n" + a_elsewhere + "\n" + b, {"V/:N/:a.mp3", "V/:M/:b &amp; c.mp3"},
         "<COLLECTION ENTRIES=\"2\">" + a_elsewhere + "\n" + b},
        {"an entry without a file stays and is counted", "<COLLECTION ENTRIES=\"3\">", a + no_file + b,
         {"V/:M/:a.mp3"}, "<COLLECTION ENTRIES=\"2\">" + a + no_file},
        {"a streamed track's entry stays while its address is played", "<COLLECTION ENTRIES=\"3\">",
         a + "\n" + streamed + "\n" + b, {"beatport://tracks/7", "V/:M/:a.mp3"},
         "<COLLECTION ENTRIES=\"2\">" + a + "\n" + streamed + "\n"},
        {"and goes when it is not", "<COLLECTION ENTRIES=\"2\">", streamed + "\n" + a, {"V/:M/:a.mp3"},
         "<COLLECTION ENTRIES=\"1\">" + a},
        {"no count to set", "<COLLECTION>", a + b, {}, "<COLLECTION>"},
        {"every file played: nothing changes, not even a wrong count", "<COLLECTION ENTRIES=\"7\">", a + b,
         {"V/:M/:a.mp3", "V/:M/:b &amp; c.mp3"}, "<COLLECTION ENTRIES=\"7\">" + a + b},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keep_collection_entries("<NML>" + c.tag + c.entries + rest, c.played), "<NML>" + c.expected + rest)
            << c.what;
    EXPECT_EQ(keep_collection_entries(rest, {}), rest);  // no collection at all
}

// A later play of a file under another name gets an entry of its own: the file's entry again,
// right after it and indented as it is, locating the play's link, all else byte for byte.
TEST(AddCollectionEntries, ACopyLocatesItsOwnLinkAndIsCounted) {
    const auto entry = [](const QString& file) {
        return "<ENTRY TITLE=\"T\" ARTIST=\"A\"><LOCATION DIR=\"/:M/:\" FILE=\"" + file +
               "\" VOLUME=\"V\"></LOCATION>\n<INFO PLAYTIME=\"1\" GENRE=\"House\"></INFO>\n</ENTRY>";
    };
    const QString a = entry("a.mp3"), b = entry("b &amp; c.mp3");
    const QString head = "<NML><COLLECTION ENTRIES=\"2\">\n  ";
    const QString rest = "</COLLECTION>\n<PLAYLISTS></PLAYLISTS>";
    // Each entry stands on a line of its own with two spaces before it. The copies must repeat
    // that indent, which is why the expected texts put it before each of them.
    const QString text = head + a + "\n  " + b + "\n" + rest;
    // Copies follow their own file's entry in the order of the list, whatever stands between them
    // there: X and Y both come after a, although Z is listed between them. The count grows by the
    // copies made, 2 + 3 = 5. The new file name is given plain and escaped on writing.
    const struct {
        const char* what;
        QList<EntryCopy> copies;
        QString expected;
    } cases[] = {
        {"one copy", {{"V/:M/:a.mp3", "Fake & Co.mp3"}},
         "<NML><COLLECTION ENTRIES=\"3\">\n  " + a + "\n  " + entry("Fake &amp; Co.mp3") + "\n  " + b + "\n" + rest},
        {"two copies of one file, in order, and one of another", {{"V/:M/:a.mp3", "X.mp3"}, {"V/:M/:b &amp; c.mp3", "Z.mp3"}, {"V/:M/:a.mp3", "Y.mp3"}},
         "<NML><COLLECTION ENTRIES=\"5\">\n  " + a + "\n  " + entry("X.mp3") + "\n  " + entry("Y.mp3") + "\n  " + b + "\n  " +
             entry("Z.mp3") + "\n" + rest},
        {"a key that no entry locates", {{"V/:N/:a.mp3", "X.mp3"}}, text},
        {"no copies", {}, text},
    };
    for (const auto& c : cases) EXPECT_EQ(add_collection_entries(text, c.copies), c.expected) << c.what;
    // A count whose closing quote is missing runs into the first entry: it is left as it is,
    // and so is the entry it runs into.
    const QString broken = "<NML><COLLECTION ENTRIES=\"2>" + a + "\n" + rest;
    EXPECT_EQ(add_collection_entries(broken, {{"V/:M/:a.mp3", "X.mp3"}}),
              "<NML><COLLECTION ENTRIES=\"2>" + a + "\n" + entry("X.mp3") + "\n" + rest);
}

// Links in a folder of their own: the played entries locate their files there, VOLUME and DIR
// in either order; an entry of another file stays. The cover art id goes only when asked.
TEST(CollectionTags, PlayedEntriesMoveToTheLinksFolderAndMayLoseTheirCover) {
    const QString collection =
        "<COLLECTION ENTRIES=\"3\">"
        "<ENTRY TITLE=\"T\"><LOCATION DIR=\"/:Artist/:Album/:\" FILE=\"Fake &amp; One.mp3\" VOLUME=\"V\" VOLUMEID=\"V\"></LOCATION>"
        "<INFO GENRE=\"House\" COVERARTID=\"074/ABC\" PLAYCOUNT=\"1\"></INFO></ENTRY>\n"
        "<ENTRY TITLE=\"U\"><LOCATION VOLUME=\"W\" FILE=\"Two.mp3\" DIR=\"/:Other/:\"></LOCATION></ENTRY>\n"
        "<ENTRY TITLE=\"Kept\"><LOCATION DIR=\"/:Artist/:Album/:\" FILE=\"Real.mp3\" VOLUME=\"V\"></LOCATION></ENTRY>\n"
        "</COLLECTION>";
    const KeyFolder links{"Macintosh HD", "/:Users/:dj/:History/:mockup_x.links/:"};
    // The keys given here are plain, with a bare ampersand, although the entry writes it escaped;
    // set_collection_tags further down takes the written form. VOLUMEID keeps its value, and the
    // third entry stays although it is in the same folder as the first, because its file is not in
    // the set.
    EXPECT_EQ(relocate_collection_entries(collection, {"V/:Artist/:Album/:Fake & One.mp3", "W/:Other/:Two.mp3"}, links),
              "<COLLECTION ENTRIES=\"3\">"
              "<ENTRY TITLE=\"T\"><LOCATION DIR=\"/:Users/:dj/:History/:mockup_x.links/:\" FILE=\"Fake &amp; One.mp3\" "
              "VOLUME=\"Macintosh HD\" VOLUMEID=\"V\"></LOCATION>"
              "<INFO GENRE=\"House\" COVERARTID=\"074/ABC\" PLAYCOUNT=\"1\"></INFO></ENTRY>\n"
              "<ENTRY TITLE=\"U\"><LOCATION VOLUME=\"Macintosh HD\" FILE=\"Two.mp3\" DIR=\"/:Users/:dj/:History/:mockup_x.links/:\">"
              "</LOCATION></ENTRY>\n"
              "<ENTRY TITLE=\"Kept\"><LOCATION DIR=\"/:Artist/:Album/:\" FILE=\"Real.mp3\" VOLUME=\"V\"></LOCATION></ENTRY>\n"
              "</COLLECTION>");
    // The file name is escaped on its way into the key, so the key is in the form in which plays
    // carry it.
    EXPECT_EQ(links.key("Fake & One.mp3"), "Macintosh HD/:Users/:dj/:History/:mockup_x.links/:Fake &amp; One.mp3");

    const QHash<QString, QString> names{{"V/:Artist/:Album/:Fake &amp; One.mp3", "A - B"}};
    EXPECT_TRUE(set_collection_tags(collection, names).contains("COVERARTID=\"074/ABC\""));
    // The last argument asks for the cover art id to go; left out, as in the call before, the id
    // stays. The empty finder in front of it names no further real texts to look for.
    const QString without = set_collection_tags(collection, names, {}, true);
    EXPECT_FALSE(without.contains("COVERARTID"));
    // The attribute leaves together with one space, so its neighbours stay a single space apart.
    EXPECT_TRUE(without.contains("<INFO GENRE=\"House\" PLAYCOUNT=\"1\"></INFO>")) << without.toStdString();
}
