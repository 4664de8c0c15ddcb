// The generation's read-back of a written mockup.
#include "core/jobs/mockup_check.h"

#include "fake_volume.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillory;
using testsupport::write_file;

namespace {

// Builds a small mockup with one play for each key. Keys and collection go in unescaped, so a
// caller writes "&amp;" itself, or a raw "&" to get a broken file. The ENTRIES text is separate
// from the keys so that the two can disagree.
QString mockup(const QString& collection, const QString& entries_attribute, const QStringList& keys) {
    QString playlist;
    for (const QString& key : keys)
        playlist += "<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"" + key + "\"></PRIMARYKEY><EXTENDEDDATA DECK=\"0\"></EXTENDEDDATA></ENTRY>\n";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NML><COLLECTION>" + collection +
           "</COLLECTION>\n<PLAYLISTS><NODE><PLAYLIST ENTRIES=\"" + entries_attribute + "\">" + playlist +
           "</PLAYLIST></NODE></PLAYLISTS></NML>\n";
}

// Gives each test a disk with one real song, a link beside it under a fake name, and a sidecar for
// two plays. Tests overwrite the sidecar or add files where they need something else.
class MockupCheckTest : public ::testing::Test {
protected:
    testsupport::FakeVolume disk;
    // Members are initialized in the order they are declared, so the disk must stay above the
    // paths made from it, and the root above the song.
    QString root = disk.volume_root();
    QString path = disk.path("mockup_x.nml");
    QString sidecar = disk.path("mockup_x.fakenames.txt");
    // The texts that must not show up in a mockup. They match as whole words and in any case:
    // "real title" is found, "Unreal Titles" is not.
    text::RealTextFinder real{{.others = {"Real & Song", "Real Title", "Real Artist"}}};
    // The file that the key "V/:M/:Real & Song.mp3" stands for: the volume is a folder under the
    // root, and each "/:" separates one level.
    QString song = root + "/V/M/Real & Song.mp3";

    // The first `count` plays are plays of the song.
    QList<OwnPlay> song_plays(int count) const { return QList<OwnPlay>(count, OwnPlay{false, song}); }

    // One fake name per line, in the order of the plays. If the link cannot be made, the assertion
    // is fatal and the test body does not run.
    void SetUp() override {
        write_file(sidecar, "Fake & Song\nFake & Song");
        write_file(root + "/V/M/Real & Song.mp3", "audio");
        ASSERT_TRUE(QFile::link(root + "/V/M/Real & Song.mp3", root + "/V/M/Fake & Song.mp3"));
    }
};

}  // namespace

TEST_F(MockupCheckTest, APlayableMockupWithoutRealNamesPasses) {
    // Real words inside longer words are no real texts.
    const QString entry = "<ENTRY TITLE=\"Unreal Titles\" ARTIST=\"Real Artistry\"><LOCATION DIR=\"/:M/:\" FILE=\"Fake &amp; Song.mp3\" "
                          "VOLUME=\"V\"></LOCATION><ALBUM TITLE=\"Surreal Title\"></ALBUM><INFO LABEL=\"Real-Artists\"></INFO></ENTRY>";
    // Both plays use the link, and the ENTRIES number equals the number of plays, so neither the
    // playing nor the counting has anything to report.
    write_file(path, mockup(entry, "2", {"V/:M/:Fake &amp; Song.mp3", "V/:M/:Fake &amp; Song.mp3"}).toUtf8());
    const MockupCheck check = check_mockup(path, sidecar, real, song_plays(2));
    EXPECT_EQ(check.problems, QStringList{});
    EXPECT_EQ(mockup_check_lines(check),
              (QList<std::pair<QString, LogTag>>{{"✓ mockup checked: 2 entries, all playable, no real names", LogTag::ok}}));
}

TEST_F(MockupCheckTest, EachProblemIsNamedAndTheRestCounted) {
    // The first play locates this first entry, so its texts are reported under name 1. The second
    // entry is located by no play and is reported by its own place in the collection.
    const QString entry = "<ENTRY TITLE=\"Real Title\" ARTIST=\"REAL  ARTIST\"><LOCATION DIR=\"/:M/:\" FILE=\"Real &amp; Song.mp3\" "
                          "VOLUME=\"V\"></LOCATION><ALBUM TITLE=\"Best of Real Artist\"></ALBUM>"
                          "<INFO LABEL=\"real title records\"></INFO></ENTRY>"
                          // An entry that no play locates shows its texts too.
                          "<ENTRY TITLE=\"The Real Title Remix\" ARTIST=\"Fake\"><LOCATION DIR=\"/:M/:\" FILE=\"Other.mp3\" "
                          "VOLUME=\"V\"></LOCATION></ENTRY>";
    write_file(path, mockup(entry, "9", {"V/:M/:Real &amp; Song.mp3", "V/:M/:Missing.mp3", "V/:../:x.mp3"}).toUtf8());
    // One name for each play. The first is the real file name itself, the second holds a real
    // title in lower case, and the third only has "Artists", a longer word that must not be
    // reported.
    write_file(sidecar, "Real & Song\nSomeone - real title\nReal Artists - X");
    const MockupCheck check = check_mockup(path, sidecar, real, song_plays(3));
    // The order is part of what is tested: first the plays, then the ENTRIES number, then
    // collection entries without a play, and the names last. A name reports a real text once,
    // however many of its fields show it.
    EXPECT_EQ(check.problems, (QStringList{
                                  "entry 1 cannot be played: V/:M/:Real & Song.mp3",  // the real file is no link
                                  "entry 2 cannot be played: V/:M/:Missing.mp3",
                                  "entry 3 cannot be played: V/:../:x.mp3",
                                  "PLAYLIST at line 3 says ENTRIES=\"9\" but holds 3 entries",
                                  "collection entry 2 shows the real “Real Title”",
                                  // The key's last piece, then the collection entry of its file.
                                  "name 1 shows the real “Real & Song”",
                                  "name 1 shows the real “Real Title”",
                                  "name 1 shows the real “Real Artist”",
                                  "name 2 shows the real “Real Title”",
                              }));
    const auto lines = mockup_check_lines(check);
    // Nine problems make six lines: the first five in full, then one that counts the other four.
    ASSERT_EQ(lines.size(), 6);
    for (qsizetype i = 0; i < 5; ++i) EXPECT_EQ(lines[i], std::pair(QString("⚠ mockup check: ") + check.problems[i], LogTag::warn));
    EXPECT_EQ(lines[5], std::pair(QString("⚠ mockup check: … and 4 more"), LogTag::warn));
}

// A link sits beside its real file, so the key's folders are the real ones: a folder that
// shows a real text is named once, at its first play, after the names.
TEST_F(MockupCheckTest, AFolderThatShowsARealTextIsNamedOnce) {
    write_file(root + "/V/Real Artist/Best/Real & Song.mp3", "audio");
    ASSERT_TRUE(QFile::link(root + "/V/Real Artist/Best/Real & Song.mp3", root + "/V/Real Artist/Best/Fake.mp3"));
    // A plain file where a link is expected, so play 4 cannot be played although the file exists.
    write_file(root + "/V/Real Artistry/Fake.mp3", "audio");  // a longer word: no real text
    const QString entry = "<ENTRY TITLE=\"Fake\" ARTIST=\"Fake\"><LOCATION DIR=\"/:Real Artist/:Best/:\" FILE=\"Fake.mp3\" "
                          "VOLUME=\"V\"></LOCATION></ENTRY>";
    // Plays 2 and 3 share a folder with a real text, so the folder is reported at name 2 and not
    // again at name 3.
    write_file(path, mockup(entry, "4",
                            {"V/:M/:Fake &amp; Song.mp3", "V/:Real Artist/:Best/:Fake.mp3", "V/:Real Artist/:Best/:Fake.mp3",
                             "V/:Real Artistry/:Fake.mp3"})
                         .toUtf8());
    write_file(sidecar, "Fake & Song\nFake\nFake\nFake");
    const MockupCheck check = check_mockup(path, sidecar, real,
                                           {{false, song}, {false, root + "/V/Real Artist/Best/Real & Song.mp3"},
                                            {false, root + "/V/Real Artist/Best/Real & Song.mp3"}, {false, root + "/V/Real Artistry/Fake.mp3"}});
    // The link sits beside its real file: the line names what would hide the folder.
    const QString shown = "the folder of name 2 shows the real “Real Artist” — “links in a folder of their own” hides it";
    EXPECT_EQ(check.problems, QStringList{"entry 4 cannot be played: V/:Real Artistry/:Fake.mp3"} + QStringList{shown});
    EXPECT_EQ(mockup_check_lines(check).last(), std::pair("⚠ mockup check: " + shown, LogTag::warn));

    // A link in a folder of the links' own whose folder still shows a real text: no such hint.
    ASSERT_TRUE(QDir().mkpath(root + "/V/Real Artist/Links"));
    // This link leads to a song in another folder, so it does not sit beside its real file. The
    // advice to use a folder of their own would be pointless here.
    ASSERT_TRUE(QFile::link(root + "/V/M/Real & Song.mp3", root + "/V/Real Artist/Links/Fake.mp3"));
    // The collection is empty and the fake name harmless, which leaves the folder as the only
    // thing that can be reported.
    write_file(path, mockup("", "1", {"V/:Real Artist/:Links/:Fake.mp3"}).toUtf8());
    write_file(sidecar, "Fake");
    EXPECT_EQ(check_mockup(path, sidecar, real, song_plays(1)).problems,
              QStringList{"the folder of name 1 shows the real “Real Artist”"});
}

TEST_F(MockupCheckTest, AMockupThatIsNotWellFormedSaysSoFirst) {
    write_file(path, mockup("", "1", {"V/:M/:Fake & Song.mp3"}).toUtf8());  // a raw "&"
    const MockupCheck check = check_mockup(path, sidecar, real, song_plays(1));
    // Fatal, because the next lines read the first problem and would go out of range on an empty
    // list. How many problems follow the first is left open.
    ASSERT_FALSE(check.problems.isEmpty());
    EXPECT_TRUE(check.problems[0].startsWith("not well-formed: ")) << check.problems[0].toStdString();
    EXPECT_TRUE(check.problems[0].contains("(line 3, column")) << check.problems[0].toStdString();

    // A file that cannot be read gives exactly one problem, with no further ones about plays or
    // names that were never seen.
    const MockupCheck absent = check_mockup(disk.path("none.nml"), sidecar, real, song_plays(1));
    ASSERT_EQ(absent.problems.size(), 1);
    EXPECT_TRUE(absent.problems[0].startsWith("cannot read it back: "));
}

// A collection entry belongs to a play only if volume, folder and file name all agree; the same
// file name in folder N does not serve a play in folder M. Each play without its entry is named,
// even when two have the same key.
TEST_F(MockupCheckTest, APlayWhoseFileLostItsCollectionEntryIsNamed) {
    const QString key = "V/:M/:Fake &amp; Song.mp3";
    const QString other_folder = "<ENTRY TITLE=\"Fake\"><LOCATION DIR=\"/:N/:\" FILE=\"Fake &amp; Song.mp3\" "
                                 "VOLUME=\"V\"></LOCATION></ENTRY>";
    const QString own_folder = "<ENTRY TITLE=\"Fake\"><LOCATION DIR=\"/:M/:\" FILE=\"Fake &amp; Song.mp3\" "
                               "VOLUME=\"V\"></LOCATION></ENTRY>";
    // The keys whose collection entries must still be there. They are compared as parsed text,
    // hence the plain "&" here and "&amp;" in the file.
    const QSet<QString> listed{"V/:M/:Fake & Song.mp3"};
    const struct {
        const char* what;
        QString text;
        // An empty set turns the complaint off: a play whose file was not listed may lack an
        // entry. So may any play when the mockup has no COLLECTION element at all.
        QSet<QString> listed;
        QStringList problems;
    } cases[] = {
        {"the entry names the same file in another folder", mockup(other_folder, "2", {key, key}), listed,
         {"entry 1 has no collection entry: V/:M/:Fake & Song.mp3", "entry 2 has no collection entry: V/:M/:Fake & Song.mp3"}},
        {"the entry locates the play", mockup(other_folder + own_folder, "1", {key}), listed, {}},
        {"the play's file was never listed", mockup(other_folder, "1", {key}), {}, {}},
        {"a mockup without a collection",
         QString(mockup("", "1", {key})).remove("<COLLECTION></COLLECTION>"), listed, {}},
    };
    for (const auto& c : cases) {
        write_file(path, c.text.toUtf8());
        // Two expected plays are passed even where the mockup holds one; the surplus is not
        // reported as a problem.
        EXPECT_EQ(check_mockup(path, sidecar, real, song_plays(2), c.listed).problems, c.problems) << c.what;
    }
}

TEST_F(MockupCheckTest, AStreamedPlayPlaysWhenTheSourceStreamedItsAddress) {
    // A streamed track is located by its address alone, without volume, folder or file. The entry
    // below locates the link, so a mixed list finds both of its tracks.
    const QString streamed_entry = "<ENTRY TITLE=\"Fake\" ARTIST=\"Name\"><LOCATION WEBADDRESS=\"beatport://tracks/realsong1\"></LOCATION></ENTRY>";
    const QString file_entry = "<ENTRY TITLE=\"Fake\"><LOCATION DIR=\"/:M/:\" FILE=\"Fake &amp; Song.mp3\" VOLUME=\"V\"></LOCATION></ENTRY>";
    const QString file_key = "V/:M/:Fake &amp; Song.mp3";
    // The address's last piece is a real text too: an address is kept, so it is not looked at.
    const text::RealTextFinder real_with_address{{.others = {"Real & Song", "realsong1"}}};
    // The address as the source had it, with a plain "&". The mockup writes it as "&amp;", and the
    // two match only once the XML is parsed.
    const OwnPlay first{true, "beatport://tracks/realsong1"}, second{true, "beatport://tracks/a&b"};
    const struct {
        const char* what;
        QStringList keys;
        // What the source played at each place, in order. The comparison goes place by place: an
        // address that the source did play, but elsewhere, still fails.
        QList<OwnPlay> own;
        QSet<QString> listed;
        // Counts the plays that are streamed in the mockup, including those with a wrong address:
        // the third case has two although its first play cannot be played. A file standing where
        // the source streamed counts as none.
        qsizetype streamed;
        QStringList problems;
    } cases[] = {
        {"streamed and file plays mixed", {file_key, "beatport://tracks/realsong1", "beatport://tracks/realsong1", "beatport://tracks/a&amp;b"},
         {{false, song}, first, first, second}, {"beatport://tracks/realsong1"}, 3, {}},
        {"an address the source never played",
         {"beatport://tracks/2", file_key},
         {first, {false, song}},
         {},
         1,
         {"entry 1 cannot be played: beatport://tracks/2"}},
        {"the address of another play of the source", {"beatport://tracks/a&amp;b", "beatport://tracks/realsong1"},
         {first, first}, {}, 2, {"entry 1 cannot be played: beatport://tracks/a&b"}},
        {"a file where the source streamed", {file_key}, {first}, {}, 0,
         {"entry 1 plays “" + song + "” instead of “beatport://tracks/realsong1”"}},
        {"a streamed play whose entry is gone", {"beatport://tracks/a&amp;b"}, {second}, {"beatport://tracks/a&b"}, 1,
         {"entry 1 has no collection entry: beatport://tracks/a&b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // ENTRIES is taken from the number of keys, so a wrong count can never add a problem to
        // these cases.
        write_file(path, mockup(streamed_entry + file_entry, QString::number(c.keys.size()), c.keys).toUtf8());
        const MockupCheck check = check_mockup(path, sidecar, real_with_address, c.own, c.listed);
        EXPECT_EQ(check.problems, c.problems);
        EXPECT_EQ(check.streamed, c.streamed);
    }
    // The summary mentions streamed plays in brackets only when there are some; the mockup of two
    // file plays in the first test gets the line without them.
    write_file(path, mockup(streamed_entry, "2", {"beatport://tracks/realsong1", file_key}).toUtf8());
    EXPECT_EQ(mockup_check_lines(check_mockup(path, sidecar, real, {first, {false, song}}, {"beatport://tracks/realsong1"})),
              (QList<std::pair<QString, LogTag>>{
                  {"✓ mockup checked: 2 entries (1 streamed), all playable, no real names", LogTag::ok}}));
}

// Every play must reach the very file that the history played at its place: a link that
// plays another track, as a name shared by two files of one folder did, is named with both.
TEST_F(MockupCheckTest, APlayThatReachesAnotherTracksFileIsNamed) {
    // A second real file in the same folder. The link "Shared.mp3" can lead to only one of the
    // two, and it leads to the song.
    const QString other = root + "/V/M/Other Song.mp3";
    write_file(other, "other audio");
    ASSERT_TRUE(QFile::link(song, root + "/V/M/Shared.mp3"));
    write_file(sidecar, "Shared\nShared\nFake & Song");
    const QString keys_text = "V/:M/:Shared.mp3";
    write_file(path, mockup("", "3", {keys_text, keys_text, "V/:M/:Fake &amp; Song.mp3"}).toUtf8());
    // Play 1 is the song, play 2 the other file, which its link does not reach; play 3 is a
    // repeat of play 1.
    const MockupCheck check = check_mockup(path, sidecar, real, {{false, song}, {false, other}, {false, song}});
    // The play is judged by the file its link reaches, not by the link's name: plays 1 and 3 use
    // different links to the same song and both pass. Play 2 does open a file, so it is reported
    // as the wrong one and not as unplayable.
    EXPECT_EQ(check.problems, QStringList{"entry 2 plays “" + song + "” instead of “" + other + "”"});
    EXPECT_EQ(mockup_check_lines(check),
              (QList<std::pair<QString, LogTag>>{{"⚠ mockup check: entry 2 plays “" + song + "” instead of “" + other + "”", LogTag::warn}}));
}
