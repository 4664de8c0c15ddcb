// What a set's real texts are and where they are found: the shapes real tags take, against
// fake names, through the finder of a history and through a generation job's self-check; a
// Mac's standard folders on the way to the music; an entry in Traktor's layout whose values
// hold ">".
#include "core/jobs/real_texts.h"

#include "core/history/history_reading.h"
#include "core/jobs/generate_job.h"
#include "core/jobs/mockup_check.h"
#include "fake_volume.h"
#include "history_builder.h"
#include "job_test_util.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace quillory;
using testsupport::FakeVolume;
using testsupport::write_file;

namespace {

// A file name that names nothing, so that only the tags are real texts.
const QString FILE_NAME = QStringLiteral("0001.mp3");
const QString CLEAN = QStringLiteral("Nobody - Nothing At All");

struct Shape {
    const char* what;
    QString tags;       // of the collection entry
    QString details;    // its ALBUM and INFO elements
    QString fake;       // the name given to the play
    QStringList found;  // the real texts the name shows
};

const Shape SHAPES[] = {
    {"several credited artists", R"t(TITLE="Howling (Âme Remix)" ARTIST="Ry, Frank Wiedemann")t", "",
     "Frank Wiedemann - Paper Lantern", {"Frank Wiedemann"}},
    {"a title with its mix", R"t(TITLE="Raider (Original Mix)" ARTIST="Raumakustik")t", "", "Fake Ten - Raider", {"Raider"}},
    {"a short artist", R"t(TITLE="Natural Blues" ARTIST="Moby")t", "", "Moby - Fake Porcelain", {"Moby"}},
    {"an accent decomposed, as a Mac writes file names", R"t(TITLE="Halo" ARTIST="Beyoncé")t", "",
     "Beyonce\u0301 - Crown Of Glass", {"Beyoncé"}},
    {"an accent left out", R"t(TITLE="Hoppípolla" ARTIST="Sigur Rós")t", "", "Sigur Ros - Fake", {"Sigur Rós"}},
    {"full-width letters", R"t(TITLE="Around The World" ARTIST="Daft Punk")t", "", "ＤＡＦＴ ＰＵＮＫ - Fake", {"Daft Punk"}},
    {"a dotted capital I", R"t(TITLE="Mavi Mavi" ARTIST="İbrahim Tatlıses")t", "", "İBRAHİM TATLISES - Fake",
     {"İbrahim Tatlıses"}},
    {"ß written as ss", R"t(TITLE="Weiße Straße" ARTIST="Kraftklub")t", "", "Fake - WEISSE STRASSE", {"Weiße Straße"}},
    {"a capital word folded, not lower-cased", R"t(TITLE="Thalassa" ARTIST="ΜΑΡΙΟΣ")t", "", "Μαριος - Fake", {"ΜΑΡΙΟΣ"}},
    {"the label", R"t(TITLE="Glue" ARTIST="Bicep")t", "<INFO GENRE=\"House\" LABEL=\"Ninja Tune\"></INFO>\n",
     "Ninja Tune - Fake", {"Ninja Tune"}},
    {"the album's title", R"t(TITLE="Glue" ARTIST="Bicep")t", "<ALBUM TITLE=\"Arcane Attic\"></ALBUM>\n",
     "Arcane Attic - Fake", {"Arcane Attic"}},
    // The mockup itself must not keep it either, or the check would name it.
    {"an artist in another text of the entry", R"t(TITLE="Sometimes" ARTIST="Art Of Shades Ft. Soukaina")t",
     "<INFO GENRE=\"Electronica\" KEY_LYRICS=\"  Art Of Shades aka Leonardo Dessi, un jeune musicien\"></INFO>\n", CLEAN,
     {}},
    {"values that hold \">\"", R"t(TITLE="Say My Name" ARTIST="Destiny's Child")t",
     "<INFO COMMENT=\"->Risingson\" MIX=\"> Say My Name\" LABEL=\"Columbia Records\" REMIXER=\"Timbaland\"></INFO>\n",
     CLEAN, {}},
    {"a clean name", R"t(TITLE="Raider (Original Mix)" ARTIST="Ry, Frank Wiedemann")t",
     "<ALBUM TITLE=\"Arcane Attic\"></ALBUM>\n<INFO LABEL=\"Ninja Tune\" REMIXER=\"Moby\"></INFO>\n", CLEAN, {}},
};

QString history_text(const Shape& shape) {
    testsupport::History h = testsupport::history_of_files({FILE_NAME});
    h.collection[0].tags = shape.tags;
    h.collection[0].details = shape.details;
    return h.text();
}

GenerateRequest with_edited(const QString& nml, const QStringList& names) {
    GenerateRequest r;
    r.nml_path = nml;
    r.names.method = NameMethod::auto_generate;
    r.edited_names = names;
    r.mockup.tracks = int(names.size());
    return r;
}

QStringList check_lines(const jobtest::JobOutput& out) {
    QStringList lines;
    for (const std::string& l : out.lines)
        if (const QString line = QString::fromStdString(l); line.contains("mockup check")) lines.append(line);
    return lines;
}

QString ok_line(int entries) {
    return QStringLiteral("ok|✓ mockup checked: %1 entries, all playable, no real names").arg(entries);
}

}  // namespace

TEST(RealTexts, TheShapesOfRealTagsAreFoundInAName) {
    for (const Shape& s : SHAPES) {
        SCOPED_TRACE(s.what);
        const QString text = history_text(s);
        const text::RealTextFinder real =
            real_text_finder(text, collection_entries(text), get_history_tracks(text, ALL_TRACKS));
        EXPECT_EQ(real.found_in(s.fake), s.found);
    }
}

TEST(RealTexts, TheSelfCheckNamesEachRealTextThatTheMockupShows) {
    for (const Shape& s : SHAPES) {
        SCOPED_TRACE(s.what);
        FakeVolume lib;
        lib.add_audio({FILE_NAME});
        write_file(lib.history(testsupport::STAMPED), history_text(s).toUtf8());
        const jobtest::JobOutput out = jobtest::generate(with_edited(lib.history(testsupport::STAMPED), {s.fake}));
        ASSERT_FALSE(out.path().isEmpty()) << ::testing::PrintToString(out.lines);
        QStringList expected;
        for (const QString& real : s.found) expected.append("warn|⚠ mockup check: name 1 shows the real “" + real + "”");
        EXPECT_EQ(check_lines(out), s.found.isEmpty() ? QStringList{ok_line(1)} : expected);
    }
}

// A mockup whose album title shows a real text is named, though nothing else shows it.
TEST(RealTexts, TheSelfCheckReadsTheAlbumTitle) {
    FakeVolume lib;
    const QString mockup = lib.path("mockup.nml"), sidecar = lib.path("mockup.fakenames.txt");
    write_file(sidecar, "");
    write_file(mockup,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NML><COLLECTION ENTRIES=\"1\"><ENTRY TITLE=\"Fake\" "
               "ARTIST=\"Nobody\"><ALBUM TITLE=\"The Arcane Attic Years\"></ALBUM><INFO LABEL=\"Fake\"></INFO></ENTRY>"
               "</COLLECTION><PLAYLISTS><NODE><PLAYLIST ENTRIES=\"0\"></PLAYLIST></NODE></PLAYLISTS></NML>\n");
    const text::RealTextFinder real({.others = {"Arcane Attic"}});
    EXPECT_EQ(check_mockup(mockup, sidecar, PlayerView{}, MockupPlan{}, real).problems,
              QStringList{"collection entry 1 shows the real “Arcane Attic”"});
}

// The folders on the way to the music (Users, the home folder's own name, Desktop, Music,
// iTunes, iTunes Media) name nothing, even when a played title reads "Music" or an artist
// shares the home folder's name; an artist's or album's folder below them is named once.
TEST(RealTexts, AMacsStandardFoldersRaiseNoWarningAndAnArtistsFolderDoes) {
    FakeVolume lib;
    const QStringList keys = {"Macintosh HD/:Users/:moby/:Desktop/:Music/:Bicep/:Isles/:0001.mp3",
                              "Macintosh HD/:Users/:moby/:Music/:iTunes/:iTunes Media/:Music/:Bicep/:Isles/:0002.mp3",
                              "Macintosh HD/:Users/:moby/:Music/:Media.localized/:0003.mp3"};
    for (const QString& key : keys) lib.add_file("Volumes/" + QString(key).replace("/:", "/"), "audio");
    testsupport::History h = testsupport::history_of(keys);
    h.collection[0].tags = R"t(TITLE="Music" ARTIST="Moby, Bicep")t";
    h.collection[0].details = "<ALBUM TITLE=\"Isles\"></ALBUM>\n<INFO LABEL=\"Desktop\"></INFO>\n";
    h.collection[1].tags = R"t(TITLE="Media" ARTIST="Bicep")t";
    h.collection[2].tags = R"t(TITLE="iTunes Media" ARTIST="Users")t";
    write_file(lib.history(testsupport::STAMPED), h.bytes());
    const jobtest::JobOutput out = jobtest::generate(
        with_edited(lib.history(testsupport::STAMPED), {CLEAN, "Someone - Something Else", "Anyone - Anything"}));
    ASSERT_FALSE(out.path().isEmpty()) << ::testing::PrintToString(out.lines);
    // The links sit beside the real files: the line says what would hide the folder.
    const QString hint = " — “links in a folder of their own” hides it";
    EXPECT_EQ(check_lines(out), (QStringList{"warn|⚠ mockup check: the folder of name 1 shows the real “Bicep”" + hint,
                                             "warn|⚠ mockup check: the folder of name 1 shows the real “Isles”" + hint}));

    // Without an artist's folder nothing is said.
    FakeVolume home;
    const QString key = "Macintosh HD/:Users/:moby/:Music/:iTunes/:iTunes Music/:0001.mp3";
    home.add_file("Volumes/" + QString(key).replace("/:", "/"), "audio");
    testsupport::History plain = testsupport::history_of({key});
    plain.collection[0].tags = R"t(TITLE="Music" ARTIST="Moby")t";
    write_file(home.history(testsupport::STAMPED), plain.bytes());
    const jobtest::JobOutput clean = jobtest::generate(with_edited(home.history(testsupport::STAMPED), {CLEAN}));
    EXPECT_EQ(check_lines(clean), QStringList{ok_line(1)});
}

// Traktor writes ">" unescaped inside attribute values. An entry in its layout whose title,
// comment and mix hold one: every identifying attribute after them goes too, the title and
// artist are the fake ones, and everything else stays byte for byte.
TEST(RealTexts, AnEntryWhoseValuesHoldAGreaterThanSignLosesEveryIdentifyingText) {
    const QString entry =
        "<ENTRY MODIFIED_DATE=\"2011/4/2\" MODIFIED_TIME=\"40312\" AUDIO_ID=\"AQAAAAAAAAAAAAAAAAAAAA==\" "
        "TITLE=\"Say My Name -> Timbaland Edit\" ARTIST=\"Destiny's Child\"><LOCATION DIR=\"/:Music/:\" FILE=\"0001.mp3\" "
        "VOLUME=\"Vol\" VOLUMEID=\"Vol\"></LOCATION>\n"
        "<ALBUM TRACK=\"4\" TITLE=\"The Writing's > On The Wall\"></ALBUM>\n"
        "<MODIFICATION_INFO AUTHOR_TYPE=\"user\"></MODIFICATION_INFO>\n"
        "<INFO BITRATE=\"320000\" GENRE=\"R&amp;B\" COMMENT=\"->Risingson\" MIX=\"> Say My Name\" LABEL=\"Columbia\" "
        "CATALOG_NO=\"CK 69870\" REMIXER=\"Timbaland\" KEY=\"8A\" PLAYCOUNT=\"3\" PLAYTIME=\"271\" "
        "IMPORT_DATE=\"2011/4/2\" FLAGS=\"12\" FILESIZE=\"10624\"></INFO>\n"
        "<TEMPO BPM=\"98.000000\" BPM_QUALITY=\"100.000000\"></TEMPO>\n"
        "</ENTRY>\n";
    const QString expected =
        "<ENTRY MODIFIED_DATE=\"2011/4/2\" MODIFIED_TIME=\"40312\" AUDIO_ID=\"AQAAAAAAAAAAAAAAAAAAAA==\" "
        "TITLE=\"Nothing At All\" ARTIST=\"Nobody\"><LOCATION DIR=\"/:Music/:\" FILE=\"Nobody - Nothing At All.mp3\" "
        "VOLUME=\"Vol\" VOLUMEID=\"Vol\"></LOCATION>\n"
        "<ALBUM TRACK=\"4\"></ALBUM>\n"
        "<MODIFICATION_INFO AUTHOR_TYPE=\"user\"></MODIFICATION_INFO>\n"
        "<INFO BITRATE=\"320000\" GENRE=\"R&amp;B\" KEY=\"8A\" PLAYCOUNT=\"3\" PLAYTIME=\"271\" "
        "IMPORT_DATE=\"2011/4/2\" FLAGS=\"12\" FILESIZE=\"10624\"></INFO>\n"
        "<TEMPO BPM=\"98.000000\" BPM_QUALITY=\"100.000000\"></TEMPO>\n"
        "</ENTRY>\n";
    FakeVolume lib;
    lib.add_audio({FILE_NAME});
    testsupport::History h = testsupport::history_of_files({FILE_NAME});
    QString text = h.text();
    const qsizetype start = text.indexOf("<ENTRY "), end = text.indexOf("</ENTRY>\n", start) + 9;
    text.replace(start, end - start, entry);
    write_file(lib.history(testsupport::STAMPED), text.toUtf8());

    const jobtest::JobOutput out = jobtest::generate(with_edited(lib.history(testsupport::STAMPED), {CLEAN}));
    ASSERT_FALSE(out.path().isEmpty()) << ::testing::PrintToString(out.lines);
    const QString mockup = QString::fromUtf8(testsupport::read_file(out.path()));
    EXPECT_TRUE(mockup.contains(expected)) << mockup.toStdString();
    EXPECT_EQ(check_lines(out), QStringList{ok_line(1)});
}
