// The generation's read-back: the written mockup as a player shows it, row by row against
// the history's view.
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

constexpr char TIMES[] = R"(DECK="0" DURATION="300.0" STARTDATE="132646161" STARTTIME="72000")";

// A playlist entry of a key with its EXTENDEDDATA attributes.
struct Row {
    QString key;
    QString extended = TIMES;
};

QString nml(const QString& collection, const QList<Row>& rows, const QString& entries = {}) {
    QString playlist;
    for (const Row& row : rows)
        playlist += "<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"" + row.key + "\"></PRIMARYKEY><EXTENDEDDATA " + row.extended +
                    " EXTENDEDTYPE=\"HistoryData\"></EXTENDEDDATA></ENTRY>\n";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NML><COLLECTION>" + collection +
           "</COLLECTION>\n<PLAYLISTS><NODE><PLAYLIST ENTRIES=\"" +
           (entries.isEmpty() ? QString::number(rows.size()) : entries) + "\">" + playlist + "</PLAYLIST></NODE></PLAYLISTS></NML>\n";
}

// A collection entry of a file in folder M of volume V.
QString entry(const QString& file, const QString& tags, const QString& details = {}) {
    return "<ENTRY " + tags + "><LOCATION DIR=\"/:M/:\" FILE=\"" + file + "\" VOLUME=\"V\"></LOCATION>" + details + "</ENTRY>";
}

// What a player shows of the song beyond its names.
constexpr char DETAILS[] = "<ALBUM TITLE=\"Real Album\"></ALBUM><INFO GENRE=\"House\" LABEL=\"Real Label\" PLAYTIME=\"300\" "
                           "COVERARTID=\"042/ABC\"></INFO><TEMPO BPM=\"124.000\"></TEMPO><MUSICAL_KEY VALUE=\"5\"></MUSICAL_KEY>"
                           "<CUE_V2 NAME=\"AutoGrid\" START=\"34.2\"></CUE_V2><CUE_V2 NAME=\"Drop\" START=\"96.0\"></CUE_V2>";

class MockupCheckTest : public ::testing::Test {
protected:
    testsupport::FakeVolume disk;
    QString root = disk.volume_root();
    QString path = disk.path("mockup_x.nml");
    QString sidecar = disk.path("mockup_x.fakenames.txt");
    text::RealTextFinder real{{.others = {"Real & Song", "Real Title", "Real Artist"}}};
    QString song = root + "/V/M/Real & Song.mp3";
    QString real_key = "V/:M/:Real &amp; Song.mp3";
    QString fake_key = "V/:M/:Fake &amp; Song.mp3";
    // The history: the song played twice.
    QString source_text = nml(entry("Real &amp; Song.mp3", "TITLE=\"Real Title\" ARTIST=\"Real Artist\"", DETAILS),
                              {{real_key}, {real_key, R"(DECK="1" DURATION="280.5" STARTDATE="132646161" STARTTIME="72300")"}});

    void SetUp() override {
        write_file(sidecar, "Fake & Song\nFake & Song");
        write_file(song, "audio");
        ASSERT_TRUE(QFile::link(song, root + "/V/M/Fake & Song.mp3"));
    }

    MockupCheck check(const QString& mockup_text, const QStringList& names, const MockupPlan& options = {}) {
        write_file(path, mockup_text.toUtf8());
        MockupPlan plan = options;
        plan.names = names;
        return check_mockup(path, sidecar, player_view_of_text(source_text), plan, real);
    }
};

// The mockup as the generation writes it for the song played twice under one name.
QString faithful(const QString& title = "Fake &amp; Song", const QString& details = DETAILS) {
    return nml(entry("Fake &amp; Song.mp3", "TITLE=\"" + title + "\" ARTIST=\"\"", details),
               {{"V/:M/:Fake &amp; Song.mp3"},
                {"V/:M/:Fake &amp; Song.mp3", R"(DECK="1" DURATION="280.5" STARTDATE="132646161" STARTTIME="72300")"}});
}

}  // namespace

TEST_F(MockupCheckTest, AMockupThatShowsEveryRowAsItsSourcePasses) {
    // The identifying details go; real words inside longer words are no real texts.
    const QString details = QString(DETAILS).remove(" LABEL=\"Real Label\"").replace("Real Album", "Surreal Titles");
    const MockupCheck result = check(faithful("Fake &amp; Song", details), {"Fake & Song", "Fake & Song"});
    EXPECT_EQ(result.problems, QStringList{});
    EXPECT_EQ(mockup_check_lines(result),
              (QList<std::pair<QString, LogTag>>{{"✓ mockup checked: 2 entries, all playable, no real names", LogTag::ok}}));
}

// Each field a player shows, changed once in the mockup's entry or row: the row is named at
// that field; the identifying ones and what the options hide may differ.
TEST_F(MockupCheckTest, EachFieldAPlayerShowsMustMatchItsSourceRow) {
    const QString fine = faithful();
    const QString row1 = "V/:M/:Fake &amp; Song.mp3\"></PRIMARYKEY><EXTENDEDDATA DECK=\"0\" DURATION=\"300.0\" STARTDATE=\"132646161\" STARTTIME=\"72000\"";
    const struct {
        const char* what;
        QString from, to;
        MockupPlan options;
        QString problem;  // empty: none
    } cases[] = {
        {"the tempo", "BPM=\"124.000\"", "BPM=\"128.000\"", {}, "entry 1 shows TEMPO BPM “128.000” instead of “124.000”"},
        {"the musical key", "VALUE=\"5\"", "VALUE=\"7\"", {}, "entry 1 shows MUSICAL_KEY VALUE “7” instead of “5”"},
        {"a second cue point", "START=\"96.0\"", "START=\"95.0\"", {}, "entry 1 shows CUE_V2#2 START “95.0” instead of “96.0”"},
        {"the genre gone", " GENRE=\"House\"", "", {}, "entry 1 shows no INFO GENRE (“House” in the history)"},
        {"a field the history lacks", "PLAYTIME=\"300\"", "PLAYTIME=\"300\" RATING=\"5\"", {}, "entry 1 shows INFO RATING “5”, which the history does not"},
        {"the play time", "PLAYTIME=\"300\"", "PLAYTIME=\"301\"", {}, "entry 1 shows INFO PLAYTIME “301” instead of “300”"},
        {"the cover without the option", " COVERARTID=\"042/ABC\"", "", {}, "entry 1 shows no INFO COVERARTID (“042/ABC” in the history)"},
        {"the cover with the option", " COVERARTID=\"042/ABC\"", "", {.no_cover_art = true}, ""},
        {"the label and album, which name the track", "LABEL=\"Real Label\"", "LABEL=\"Fake Label\"", {}, ""},
        {"another name as title", "TITLE=\"Fake &amp; Song\" ARTIST=\"\"", "TITLE=\"Other\" ARTIST=\"Fake\"", {},
         "entry 1 shows “Fake - Other” instead of its name “Fake & Song”"},
        {"the start time", row1, QString(row1).replace("72000", "72060"), {}, "entry 1 shows STARTTIME “72060” instead of “72000”"},
        {"the date", row1, QString(row1).replace("132646161", "132646162"), {}, "entry 1 shows STARTDATE “132646162” instead of “132646161”"},
        {"the deck", row1, QString(row1).replace("DECK=\"0\"", "DECK=\"1\""), {}, "entry 1 shows DECK “1” instead of “0”"},
        {"the duration", row1, QString(row1).replace("300.0", "301.0"), {}, "entry 1 shows DURATION “301.0” instead of “300.0”"},
        {"no entry", "FILE=\"Fake &amp; Song.mp3\"", "FILE=\"Elsewhere.mp3\"", {},
         "entry 1 has no collection entry — a player shows it without title or tempo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(fine.contains(c.from));
        QString mockup = fine;
        mockup.replace(mockup.indexOf(c.from), c.from.size(), c.to);
        QStringList expected = c.problem.isEmpty() ? QStringList{} : QStringList{c.problem};
        // Both rows find the one entry: a change of the entry names each of them.
        if (!c.problem.isEmpty() && c.from != row1) expected.append(QString(c.problem).replace("entry 1 ", "entry 2 "));
        EXPECT_EQ(check(mockup, {"Fake & Song", "Fake & Song"}, c.options).problems, expected);
    }
}

TEST_F(MockupCheckTest, EachProblemIsNamedAndTheRestCounted) {
    const QString collection = entry("Real &amp; Song.mp3", "TITLE=\"Real Title\" ARTIST=\"REAL  ARTIST\"",
                                     "<ALBUM TITLE=\"Best of Real Artist\"></ALBUM><INFO LABEL=\"real title records\"></INFO>") +
                               // An entry that no play locates shows its texts too.
                               entry("Other.mp3", "TITLE=\"The Real Title Remix\" ARTIST=\"Fake\"");
    source_text = nml("", {{real_key}, {real_key}, {real_key}});
    write_file(sidecar, "Real & Song\nSomeone - real title\nReal Artists - X");
    const MockupCheck result = check(nml(collection, {{real_key}, {"V/:M/:Missing.mp3"}, {"V/:../:x.mp3"}}, "9"),
                                     {"Real & Song", "Someone - real title", "Real Artists - X"});
    EXPECT_EQ(result.problems, (QStringList{
                                   "entry 1 cannot be played: V/:M/:Real & Song.mp3",  // the real file is no link
                                   "entry 2 cannot be played: V/:M/:Missing.mp3",
                                   "entry 3 cannot be played: V/:../:x.mp3",
                                   "PLAYLIST at line 3 says ENTRIES=\"9\" but holds 3 entries",
                                   "collection entry 2 shows the real “Real Title”",
                                   // The key's last piece, then the sidecar, then the entry of its file.
                                   "name 1 shows the real “Real & Song”",
                                   "name 1 shows the real “Real Title”",
                                   "name 1 shows the real “Real Artist”",
                                   "name 2 shows the real “Real Title”",
                               }));
    const auto lines = mockup_check_lines(result);
    ASSERT_EQ(lines.size(), 6);
    for (qsizetype i = 0; i < 5; ++i) EXPECT_EQ(lines[i], std::pair(QString("⚠ mockup check: ") + result.problems[i], LogTag::warn));
    EXPECT_EQ(lines[5], std::pair(QString("⚠ mockup check: … and 4 more"), LogTag::warn));
}

// A link sits beside its real file, so the key's folders are the real ones: a folder that
// shows a real text is named once, at its first play, after the names.
TEST_F(MockupCheckTest, AFolderThatShowsARealTextIsNamedOnce) {
    const QString other = root + "/V/Real Artist/Best/Real & Song.mp3";
    write_file(other, "audio");
    ASSERT_TRUE(QFile::link(other, root + "/V/Real Artist/Best/Fake.mp3"));
    write_file(root + "/V/Real Artistry/Fake.mp3", "audio");  // a longer word: no real text
    const QString other_key = "V/:Real Artist/:Best/:Real &amp; Song.mp3";
    source_text = nml("", {{real_key}, {other_key}, {other_key}, {"V/:Real Artistry/:Fake.mp3"}});
    write_file(sidecar, "Fake & Song\nFake\nFake\nFake");
    const QStringList names = {"Fake & Song", "Fake", "Fake", "Fake"};
    const MockupCheck result = check(nml("", {{fake_key}, {"V/:Real Artist/:Best/:Fake.mp3"}, {"V/:Real Artist/:Best/:Fake.mp3"},
                                              {"V/:Real Artistry/:Fake.mp3"}}),
                                     names);
    // The link sits beside its real file: the line names what would hide the folder.
    const QString shown = "the folder of name 2 shows the real “Real Artist” — “links in a folder of their own” hides it";
    EXPECT_EQ(result.problems, QStringList{"entry 4 cannot be played: V/:Real Artistry/:Fake.mp3"} + QStringList{shown});
    EXPECT_EQ(mockup_check_lines(result).last(), std::pair("⚠ mockup check: " + shown, LogTag::warn));

    // A link in a folder of the links' own whose folder still shows a real text: no such hint.
    ASSERT_TRUE(QDir().mkpath(root + "/V/Real Artist/Links"));
    ASSERT_TRUE(QFile::link(song, root + "/V/Real Artist/Links/Fake.mp3"));
    source_text = nml("", {{real_key}});
    write_file(sidecar, "Fake");
    EXPECT_EQ(check(nml("", {{"V/:Real Artist/:Links/:Fake.mp3"}}), {"Fake"}).problems,
              QStringList{"the folder of name 1 shows the real “Real Artist”"});
}

TEST_F(MockupCheckTest, AMockupThatIsNotWellFormedSaysSoFirst) {
    const MockupCheck broken = check(nml("", {{"V/:M/:Fake & Song.mp3"}}), {"Fake & Song"});  // a raw "&"
    ASSERT_FALSE(broken.problems.isEmpty());
    EXPECT_TRUE(broken.problems[0].startsWith("not well-formed: ")) << broken.problems[0].toStdString();
    EXPECT_TRUE(broken.problems[0].contains("(line 3, column")) << broken.problems[0].toStdString();

    const MockupCheck absent = check_mockup(disk.path("none.nml"), sidecar, PlayerView{}, {}, real);
    ASSERT_EQ(absent.problems.size(), 1);
    EXPECT_TRUE(absent.problems[0].startsWith("cannot read it back: "));
}

// Rows past the history's end repeat its rows: they play the file and show the entry of the
// row they repeat, each after the row before it; a mockup of another length says so.
TEST_F(MockupCheckTest, AddedRowsFollowTheRowBeforeThem) {
    const QString history = faithful();
    const auto added = [](const QString& date, const QString& time) {
        return Row{"V/:M/:Fake &amp; Song.mp3", "DECK=\"0\" DURATION=\"290.0\" STARTDATE=\"" + date + "\" STARTTIME=\"" + time + "\""};
    };
    const QString collection = entry("Fake &amp; Song.mp3", "TITLE=\"Fake &amp; Song\" ARTIST=\"\"", DETAILS);
    const QList<Row> own = {{fake_key}, {fake_key, R"(DECK="1" DURATION="280.5" STARTDATE="132646161" STARTTIME="72300")"}};
    const QStringList three(3, "Fake & Song");
    write_file(sidecar, three.join('\n').toUtf8());
    const struct {
        const char* what;
        QList<Row> rows;
        QStringList problems;
    } cases[] = {
        {"after the last row", own + QList<Row>{added("132646161", "72590")}, {}},
        {"past midnight on the next day", own + QList<Row>{added("132646162", "100")}, {}},
        {"past midnight on the same day", own + QList<Row>{added("132646161", "100")},
         {"entry 3 starts at 132646161 100, not after entry 2 (132646161 72300)"}},
        {"one row short", own, {"it holds 2 entries instead of 3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(check(nml(collection, c.rows), three).problems, c.problems);
    }
    EXPECT_EQ(check(history, {"Fake & Song", "Fake & Song"}).problems, QStringList{});
}

TEST_F(MockupCheckTest, AStreamedPlayPlaysWhenTheSourceStreamedItsAddress) {
    const QString streamed_entry = "<ENTRY TITLE=\"Fake\" ARTIST=\"Name\"><LOCATION WEBADDRESS=\"beatport://tracks/realsong1\"></LOCATION></ENTRY>";
    const QString other_entry = "<ENTRY TITLE=\"Fake\" ARTIST=\"Name\"><LOCATION WEBADDRESS=\"beatport://tracks/a&amp;b\"></LOCATION></ENTRY>";
    const QString file_entry = entry("Fake &amp; Song.mp3", "TITLE=\"Fake &amp; Song\"");
    // The address's last piece is a real text too: an address is kept, so it is not looked at.
    real = text::RealTextFinder{{.others = {"Real & Song", "realsong1"}}};
    const QString first = "beatport://tracks/realsong1", second = "beatport://tracks/a&amp;b";
    const QString source_collection = streamed_entry + other_entry + entry("Real &amp; Song.mp3", "TITLE=\"Real Title\"");
    const struct {
        const char* what;
        QStringList source, mockup;
        QString collection;
        qsizetype streamed;
        QStringList problems;
    } cases[] = {
        {"streamed and file plays mixed", {real_key, first, first, second}, {fake_key, first, first, second},
         streamed_entry + other_entry + file_entry, 3, {}},
        {"an address the source never played", {first, real_key}, {"beatport://tracks/2", fake_key},
         streamed_entry + file_entry, 1, {"entry 1 cannot be played: beatport://tracks/2"}},
        {"the address of another play of the source", {first, first}, {second, first}, streamed_entry + other_entry, 2,
         {"entry 1 cannot be played: beatport://tracks/a&b"}},
        {"a file where the source streamed", {first}, {fake_key}, file_entry, 0,
         {"entry 1 plays “" + song + "” instead of “beatport://tracks/realsong1”"}},
        {"a streamed play whose entry is gone", {second}, {second}, streamed_entry, 1,
         {"entry 1 has no collection entry — a player shows it without title or tempo"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QList<Row> source_rows, mockup_rows;
        for (const QString& key : c.source) source_rows.append({key});
        for (const QString& key : c.mockup) mockup_rows.append({key});
        source_text = nml(source_collection, source_rows);
        QStringList names;
        for (const QString& key : c.mockup) names.append(key == fake_key ? "Fake & Song" : "Name - Fake");
        write_file(sidecar, names.join('\n').toUtf8());
        const MockupCheck result = check(nml(c.collection, mockup_rows), names);
        EXPECT_EQ(result.problems, c.problems);
        EXPECT_EQ(result.streamed, c.streamed);
    }
    source_text = nml(source_collection, {{first}, {real_key}});
    write_file(sidecar, "Name - Fake\nFake & Song");
    EXPECT_EQ(mockup_check_lines(check(nml(streamed_entry + file_entry, {{first}, {fake_key}}), {"Name - Fake", "Fake & Song"})),
              (QList<std::pair<QString, LogTag>>{
                  {"✓ mockup checked: 2 entries (1 streamed), all playable, no real names", LogTag::ok}}));
}

// Every play must reach the very file that the history played at its place: a link that
// plays another track, as a name shared by two files of one folder did, is named with both.
TEST_F(MockupCheckTest, APlayThatReachesAnotherTracksFileIsNamed) {
    const QString other = root + "/V/M/Other Song.mp3";
    write_file(other, "other audio");
    ASSERT_TRUE(QFile::link(song, root + "/V/M/Shared.mp3"));
    write_file(sidecar, "Shared\nShared\nFake & Song");
    source_text = nml("", {{real_key}, {"V/:M/:Other Song.mp3"}, {real_key}});
    const QString shared = "V/:M/:Shared.mp3";
    const MockupCheck result = check(nml("", {{shared}, {shared}, {fake_key}}), {"Shared", "Shared", "Fake & Song"});
    EXPECT_EQ(result.problems, QStringList{"entry 2 plays “" + song + "” instead of “" + other + "”"});
    EXPECT_EQ(mockup_check_lines(result),
              (QList<std::pair<QString, LogTag>>{{"⚠ mockup check: entry 2 plays “" + song + "” instead of “" + other + "”", LogTag::warn}}));
}
