// The mockup generation job on real files: a fake volume tree in a temporary folder
// (QUILLORY_VOLUME_ROOT), real symbolic links, and name methods that need no network.
#include "core/jobs/generate_job.h"

#include "fake_volume.h"
#include "history_builder.h"
#include "job_test_util.h"
#include "core/history/history_reading.h"
#include "core/jobs/mockup_check.h"
#include "core/support/random_source.h"
#include "core/text/text.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillory;
using jobtest::JobOutput;
using testsupport::FakeVolume;
using testsupport::numbered_files;
using testsupport::read_file;
using testsupport::STAMPED;
using testsupport::write_file;

namespace {

GenerateRequest with_list(const QString& nml, const QString& list, int n_tracks) {
    GenerateRequest r;
    r.nml_path = nml;
    r.names.method = NameMethod::txt_custom;
    r.names.names_file = list;
    r.mockup.tracks = n_tracks;
    return r;
}

GenerateRequest with_edited(const QString& nml, const QStringList& names, int n_tracks) {
    GenerateRequest r;
    r.nml_path = nml;
    r.names.method = NameMethod::auto_generate;
    r.edited_names = names;
    r.mockup.tracks = n_tracks;
    return r;
}

QStringList numbered(const QString& stem, int count) {
    QStringList out;
    for (int k = 1; k <= count; ++k) out.append(stem + QLatin1Char(' ') + QString::number(k));
    return out;
}

QString text_of(const QString& path) { return QString::fromUtf8(read_file(path)); }

QStringList sidecar_names(const QString& mockup) {
    return text_of(sidecar_path_for(mockup)).split(QLatin1Char('\n'));
}

QStringList mockup_keys(const QString& mockup) {
    QStringList keys;
    for (const HistoryTrack& t : get_history_tracks(text_of(mockup), ALL_TRACKS)) keys.append(t.key.text());
    return keys;
}

int playlist_entries_attribute(const QString& mockup) {
    static const QRegularExpression re(QStringLiteral("<PLAYLIST [^>]*ENTRIES=\"(\\d+)\""));
    return re.match(text_of(mockup)).captured(1).toInt();
}

// The built-in list's first names, written out: a run whose history shows none of their
// words hands them out in this order.
const QStringList BUILTIN_FIRST = {
    "Daft Pank - One More Tim",
    "Daft Pank - Harder Butter Faster Stronger",
    "The Chemical Sisters - Block Rockin' Beets",
    "The Chemical Sisters - Hey Aunt Hey Uncle",
    "Kings - Bohemian Tragedy",
    "Kings - Another One Bites The Crust",
    "Fatboy Thin - Praise You Slightly",
    "Fatboy Thin - The Rockafeller Shrimp",
    "Underworld Wide Web - Born Slippery Again",
    "Massive Detour - Unfinished Sympathy Card",
    "Basement Jacks - Where's Your Head At The Moment",
    "Basement Jacks - Romeo Was Late",
    "Groove Armadillo - At The River Bank",
    "Moby Duck - Porcelain Plate",
    "Moby Duck - Why Does My Hat Feel So Bad",
    "Leftfielder - Open Up The Garage",
    "The Prodigal - Firestarter Kit",
    "The Prodigal - Breathe Slowly",
    "Orbitals - Chime Time",
    "Orbitals - Halcyon And On And Off",
    "Deadmouse - Strobe Light Bulb",
    "Deadmouse - Ghosts N Sandwiches",
    "Avocii - Levels Of Cheese",
    "Avocii - Wake Me Up Before Lunch",
    "Calvin Harrison - Feel So Clothes",
    "Disclosed - Latch Key",
    "Disclosed - White Noise Machine",
    "Four Tet Set - Angel Echoes In The Hallway",
    "Jamie XY - Loud Places Quiet Rooms",
    "Bicep Curl - Glue Stick",
    "Bicep Curl - Apricot Jam",
    "Caribooo - Can't Do Without Your Umbrella",
    "Bonobono - Kerala Kettle",
    "Floating Pointer - Silhouettes Of Spreadsheets",
    "Jon Hopkinson - Open Eye Signal Flare",
    "Aphex Twine - Windowlicker Pro",
    "Aphex Twine - Avril 14th Floor",
    "Boards Of Ontario - Roygbiv Reloaded",
    "Burial Plot - Archangel Gabriel's Cousin",
    "Burial Plot - Near Dark Chocolate",
};

// The k-th fill-up name of a run whose names take none of the built-in list.
QString fill_up(int k) { return BUILTIN_FIRST.at(k); }

// A name list beside the History folder, one name per line.
QString write_names(const FakeVolume& lib, const QStringList& names) {
    return lib.add_file(QStringLiteral("names.txt"), names.join(QLatin1Char('\n')).toUtf8());
}

}  // namespace

// The mockup's date becomes the prefix of its file name, with the source's time of day.
TEST(GenerateRequest, TheDateBecomesThePrefix) {
    GenerateRequest request;
    request.nml_path = "/sets/history_2024y05m17d_22h10m03s.nml";
    EXPECT_FALSE(fake_prefix_of(request).has_value());
    request.mockup.date = MockupDate{"2025", "01", "02"};
    EXPECT_EQ(fake_prefix_of(request), "history_2025y01m02d_22h10m03s");
    request.nml_path = "/sets/my set.nml";
    EXPECT_EQ(fake_prefix_of(request), "history_2025y01m02d_00h00m00s");
}

TEST(GenerateJob, FiftyTracksAskedThirtyFiveKeepTheFirstThirtyFive) {
    FakeVolume lib;
    const QStringList files = numbered_files(50);
    lib.add_audio(files);
    const QStringList list = numbered(QStringLiteral("Fake"), 50);
    const JobOutput out = jobtest::generate(with_list(lib.write_history(files), write_names(lib, list), 35));

    ASSERT_EQ(out.path(), lib.history_dir() + QLatin1String("/mockup_") + STAMPED);
    EXPECT_TRUE(out.logged("ok", QStringLiteral("found 50 tracks.")));
    EXPECT_TRUE(out.logged("section", QStringLiteral("\nCreating 35 symlinks...")));
    EXPECT_EQ(playlist_entries_attribute(out.path()), 35);
    EXPECT_EQ(sidecar_names(out.path()), list.first(35));
    QStringList expected_keys;
    for (const QString& name : list.first(35)) expected_keys.append(FakeVolume::key(name + QLatin1String(".mp3")));
    EXPECT_EQ(mockup_keys(out.path()), expected_keys);
    for (int i = 0; i < 35; ++i) {
        const QFileInfo link(lib.music(list.at(i) + QLatin1String(".mp3")));
        ASSERT_TRUE(link.isSymbolicLink()) << i;
        EXPECT_EQ(link.symLinkTarget(), lib.music(files.at(i)));
    }
    EXPECT_FALSE(QFileInfo(lib.music(QStringLiteral("Fake 36.mp3"))).isSymbolicLink());
    for (const std::string& l : out.lines) EXPECT_NE(l.rfind("warn|", 0), 0u) << l;
}

TEST(GenerateJob, FortyTracksCycledToSixtyRepeatNamesAndAddSyntheticEntries) {
    FakeVolume lib;
    const QStringList files = numbered_files(40);
    lib.add_audio(files);
    const QStringList list = numbered(QStringLiteral("Fake"), 35);
    const JobOutput out = jobtest::generate(with_list(lib.write_history(files), write_names(lib, list), 60));

    ASSERT_FALSE(out.path().isEmpty());
    EXPECT_TRUE(out.logged("ok", QStringLiteral("found 40 tracks — cycling to fill 60.")));
    const QStringList names = sidecar_names(out.path());
    ASSERT_EQ(names.size(), 60);
    EXPECT_EQ(names.first(35), list);
    for (int j = 35; j < 40; ++j) EXPECT_EQ(names.at(j), fill_up(j - 35)) << j;
    EXPECT_EQ(names.mid(40), names.first(20));

    const QStringList keys = mockup_keys(out.path());
    ASSERT_EQ(keys.size(), 60);
    EXPECT_EQ(keys.mid(40), keys.first(20));
    EXPECT_EQ(playlist_entries_attribute(out.path()), 60);
}

// The method and the fill-up draw from one stock: the fill-up goes on down the built-in list
// where the method stopped ("auto" takes its first 35 names; a scramble only the names that
// replace a real name it gave back), and no name shows twice.
TEST(GenerateJob, AMethodNamesAtMostThirtyFiveTracksAndFillUpNamesTheRest) {
    for (const NameMethod method : {NameMethod::word_scramble, NameMethod::auto_generate}) {
        SCOPED_TRACE(name_method_text(method).toStdString());
        FakeVolume lib;
        const QStringList files = numbered_files(40);
        lib.add_audio(files);
        GenerateRequest r = with_list(lib.write_history(files), {}, 40);
        r.names.method = method;
        rnd::reseed(7);
        const JobOutput out = jobtest::generate(r);

        ASSERT_FALSE(out.path().isEmpty());
        const QStringList names = sidecar_names(out.path());
        ASSERT_EQ(names.size(), 40);
        QStringList from_list;
        for (const QString& name : names.first(35))
            if (BUILTIN_FIRST.contains(name)) from_list.append(name);
        EXPECT_EQ(from_list, BUILTIN_FIRST.first(from_list.size()));
        if (method == NameMethod::auto_generate) { EXPECT_EQ(from_list.size(), 35); }
        for (int j = 35; j < 40; ++j) EXPECT_EQ(names.at(j), fill_up(j - 35 + int(from_list.size()))) << j;
    }
}

// A list shorter than the tracks leaves no track without a name of its own: the rest of the
// history gets fill-up names (and says so), a longer mockup then repeats the history's names.
TEST(GenerateJob, AShortNameListIsFilledUpToOneNamePerTrack) {
    for (const int n_tracks : {20, 25}) {
        SCOPED_TRACE(n_tracks);
        FakeVolume lib;
        const QStringList files = numbered_files(20);
        lib.add_audio(files);
        const QStringList list = numbered(QStringLiteral("Listed"), 10);
        const JobOutput out = jobtest::generate(with_list(lib.write_history(files), write_names(lib, list), n_tracks));

        ASSERT_FALSE(out.path().isEmpty());
        EXPECT_EQ(playlist_entries_attribute(out.path()), n_tracks);
        EXPECT_TRUE(out.logged("section", QStringLiteral("\nCreating %1 symlinks...").arg(n_tracks)));
        EXPECT_TRUE(out.logged("warn", "⚠ 10 of 20 tracks had no name — they get fill-up names."));
        const QStringList names = sidecar_names(out.path());
        ASSERT_EQ(names.size(), n_tracks);
        EXPECT_EQ(names.first(10), list);
        for (int j = 10; j < 20; ++j) EXPECT_EQ(names.at(j), fill_up(j - 10)) << j;
        EXPECT_EQ(names.mid(20), names.first(n_tracks - 20));
        for (int i = 0; i < n_tracks; ++i)
            EXPECT_EQ(QFileInfo(lib.music(names.at(i) + ".mp3")).symLinkTarget(), lib.music(files.at(i % 20))) << i;
        EXPECT_TRUE(out.logged("ok", QStringLiteral("✓ mockup checked: %1 entries, all playable, no real names").arg(n_tracks)));
    }
}

TEST(GenerateJob, FillUpNamesTakeTheFirstFreeSuffix) {
    FakeVolume lib;
    // Swap-rule names can repeat; the stock's names never do.
    const QString same = QStringLiteral("Queen - Song.mp3");
    const QStringList files = {QStringLiteral("A - One.mp3"), QStringLiteral("B - Two.mp3"), same, same, same};
    lib.add_audio(files);
    const QString c = QStringLiteral("Kings - Song");
    const JobOutput out = jobtest::generate(with_edited(lib.write_history(files), {c, c + QLatin1String(" (2)")}, 6));

    ASSERT_FALSE(out.path().isEmpty());
    EXPECT_EQ(sidecar_names(out.path()),
              (QStringList{c, c + " (2)", c + " (1)", c + " (3)", c + " (4)", c}));
}

// Fewer edited names than tracks, or a blank line among them: the tracks without a name get
// fill-up names, never the name of another track, and a blank line keeps its place.
TEST(GenerateJob, TracksWithoutAnEditedNameGetFillUpNamesNotAnotherTracks) {
    FakeVolume lib;
    const QStringList files = numbered_files(5);
    lib.add_audio(files);
    const JobOutput out = jobtest::generate(with_edited(lib.write_history(files), {"A", "", "C"}, 5));

    ASSERT_FALSE(out.path().isEmpty());
    EXPECT_TRUE(out.logged("ok", QStringLiteral("using edited names from preview.")));
    EXPECT_TRUE(out.logged("warn", "⚠ 3 of 5 tracks had no name — they get fill-up names."));
    const QStringList names = {"A", fill_up(0), "C", fill_up(1), fill_up(2)};
    EXPECT_EQ(sidecar_names(out.path()), names);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(QFileInfo(lib.music(names.at(i) + ".mp3")).symLinkTarget(), lib.music(files.at(i))) << i;
    EXPECT_TRUE(out.logged("ok", "✓ mockup checked: 5 entries, all playable, no real names"));
}

// One fake name for several files of a folder, also as a Mac's disk sees names (case, accents
// composed or not): each file gets a link of its own, numbered, while the sidecar and the tags
// keep the names as given; a repeated play keeps its track's link.
TEST(GenerateJob, OneNameForSeveralFilesGivesEachItsOwnLink) {
    FakeVolume lib;
    const QStringList files = numbered_files(5);
    lib.add_audio(files);
    const QString nfc = QStringLiteral("Caf\u00E9 - Noir"), nfd = QStringLiteral("Cafe\u0301 - Noir");
    const JobOutput out = jobtest::generate(with_edited(lib.write_history(files), {"Same - One", "Same - One", "SAME - ONE", nfc, nfd}, 6));

    ASSERT_FALSE(out.path().isEmpty());
    EXPECT_EQ(sidecar_names(out.path()), (QStringList{"Same - One", "Same - One", "SAME - ONE", nfc, nfd, "Same - One"}));
    const QStringList links = {"Same - One.mp3", "Same - One (2).mp3", "SAME - ONE (3).mp3", nfc + ".mp3", nfd + " (2).mp3"};
    QStringList keys;
    for (const QString& link : links) keys.append(FakeVolume::key(link));
    keys.append(FakeVolume::key(links.at(0)));
    EXPECT_EQ(mockup_keys(out.path()), keys);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(QFileInfo(lib.music(links.at(i))).symLinkTarget(), lib.music(files.at(i))) << i;
    EXPECT_TRUE(out.logged("ok", "✓ mockup checked: 6 entries, all playable, no real names"));
    EXPECT_TRUE(text_of(out.path()).contains("TITLE=\"ONE\" ARTIST=\"SAME\""));
}

// Names are text: a link, a sidecar line and a log line show "&", the mockup's attributes the
// escape again.
TEST(GenerateJob, NamesAreTextAndEscapedOnlyInTheMockup) {
    FakeVolume lib;
    const QStringList files = numbered_files(2);
    lib.add_audio(files);
    const QString list = write_names(lib, {"Tom &amp; Jerry - &quot;Cat&quot;", "Don&#39;t - Stop &#x263A;"});
    const JobOutput out = jobtest::generate(with_list(lib.write_history(files), list, 2));

    ASSERT_FALSE(out.path().isEmpty());
    // A double quote cannot stand in a file name: it becomes "-" there, the sidecar keeps it.
    const QStringList names = {"Tom & Jerry - \"Cat\"", "Don't - Stop ☺"};
    EXPECT_EQ(sidecar_names(out.path()), names);
    for (const QString& file : QStringList{"Tom & Jerry - -Cat-", "Don't - Stop ☺"})
        EXPECT_TRUE(QFileInfo(lib.music(file + ".mp3")).isSymbolicLink()) << file.toStdString();
    EXPECT_TRUE(out.logged("ok", "  ✓ " + QString("Artist 1 - Title 1").leftJustified(32) + "  ->  Tom & Jerry - \"Cat\""));
    const QString mockup = text_of(out.path());
    EXPECT_TRUE(mockup.contains("TITLE=\"&quot;Cat&quot;\" ARTIST=\"Tom &amp; Jerry\"")) << mockup.toStdString();
    EXPECT_TRUE(mockup.contains("FILE=\"Tom &amp; Jerry - -Cat-.mp3\"")) << mockup.toStdString();
    EXPECT_FALSE(mockup.contains("&amp;amp;") || mockup.contains("&amp;quot;") || mockup.contains("&amp;#")) << mockup.toStdString();
}

TEST(GenerateJob, LinkExtensionsAndAMissingAudioFile) {
    FakeVolume lib;
    const QStringList files = {"Loud.FLAC", "NoExtension", "Gone.mp3"};
    lib.add_audio(files.first(2));
    const JobOutput out = jobtest::generate(with_edited(lib.write_history(files), {"X", "Y", "Z"}, 3));

    ASSERT_FALSE(out.path().isEmpty());
    EXPECT_EQ(QFileInfo(lib.music("X.flac")).symLinkTarget(), lib.music("Loud.FLAC"));
    EXPECT_EQ(QFileInfo(lib.music("Y.mp3")).symLinkTarget(), lib.music("NoExtension"));
    EXPECT_FALSE(QFileInfo(lib.music("Z.mp3")).isSymbolicLink());
    EXPECT_TRUE(out.logged("warn", "  ⚠ " + text::cut_pad("Gone", 32) + "  ->  Z"));
    EXPECT_TRUE(out.logged("warn", "⚠  1 files not found (symlinks skipped)"));
    // The entry is renamed all the same.
    EXPECT_EQ(mockup_keys(out.path()), (QStringList{FakeVolume::key("X.flac"), FakeVolume::key("Y.mp3"), FakeVolume::key("Z.mp3")}));
}

TEST(GenerateJob, FullMockupAndLogMatchTheExpectedText) {
    FakeVolume lib;
    const QString source_name = QStringLiteral("history_2024y05m17d_22h25m00s.nml");
    const QString source = lib.history_dir() + QLatin1Char('/') + source_name;
    write_file(source, read_file(testsupport::fixture_path("generate/" + source_name)));
    lib.add_audio({"01 - Alpha - First Light (Radio Edit).mp3", "Beta & Co - Second.FLAC"});  // Gamma is missing

    GenerateRequest r = with_edited(source, {"Night & Day", "Blue/Moon", "Plain Name"}, 5);
    r.mockup.date = MockupDate{"2023", "12", "31"};
    r.mockup.start_nudge_secs = 300;
    r.mockup.end_nudge_secs = 600;
    const JobOutput out = jobtest::generate(r);

    const QString mockup = lib.history_dir() + QStringLiteral("/mockup_history_2023y12m31d_22h49m00s.nml");
    ASSERT_EQ(out.path(), mockup);
    EXPECT_EQ(read_file(mockup),
              read_file(testsupport::fixture_path("generate/mockup_history_2023y12m31d_22h49m00s.nml")));
    EXPECT_EQ(read_file(lib.history_dir() + "/mockup_history_2023y12m31d_22h49m00s.fakenames.txt"),
              "Night & Day\nBlue/Moon\nPlain Name\nNight & Day\nBlue/Moon");

    const QString alpha = text::cut_pad("Alpha - First Light", 32);
    const QString beta = text::cut_pad("Beta & Co - Second", 32);  // as text, not as the history escapes it
    const QList<std::pair<QString, QString>> expected = {
        {"Start nudge: +5min", "ok"},
        {"End nudge: +10min", "ok"},
        {"found 3 tracks — cycling to fill 5.", "ok"},
        {"using edited names from preview.", "ok"},
        {"\nCreating 5 symlinks...", "section"},
        {"  ✓ " + alpha + "  ->  Night & Day", "ok"},
        {"  ✓ " + beta + "  ->  Blue/Moon", "ok"},
        {"  ⚠ " + text::cut_pad("Gamma - Third", 32) + "  ->  Plain Name", "warn"},
        {"  ✓ " + alpha + "  ->  Night & Day", "ok"},
        {"  ✓ " + beta + "  ->  Blue/Moon", "ok"},
        {"\nUsing fake prefix: history_2023y12m31d_22h49m00s", "ok"},
        {"\n✓ Done — 5 tracks", "ok"},
        {"⚠  1 files not found (symlinks skipped)", "warn"},
        {"⚠ mockup check: entry 3 cannot be played: Vol/:Music/:Plain Name.mp3", "warn"},
        {"-> " + mockup, "path"},
    };
    ASSERT_EQ(out.lines.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(out.lines.at(i), jobtest::line(expected.at(i).second, expected.at(i).first)) << i;
    }
}

// The job's own read-back speaks whenever the mockup it wrote gives a real track away or
// does not play: one history of "Tom & Jerry - Chase.mp3" (TITLE "Midnight Runner", ARTIST
// "Karla Moon"), named by the editor's one name.
TEST(GenerateJob, TheMockupCheckNamesWhatTheMockupGivesAway) {
    const QString file = QStringLiteral("Tom & Jerry - Chase.mp3");
    const QString ok = QStringLiteral("ok|✓ mockup checked: 1 entries, all playable, no real names");
    const struct {
        const char* what;
        QString name;
        bool with_entries;  // the playlist's ENTRIES attribute in the source
        QStringList lines;  // the check's lines, "tag|message"
    } cases[] = {
        {"a clean name", "Rock & Roll - Ballad", true, {ok}},
        {"the real file name, escaped in the key, with its artists and title", "Tom & Jerry - Chase (Edit)", true,
         {"warn|⚠ mockup check: name 1 shows the real “Tom”", "warn|⚠ mockup check: name 1 shows the real “Tom & Jerry”",
          "warn|⚠ mockup check: name 1 shows the real “Jerry”",
          "warn|⚠ mockup check: name 1 shows the real “Tom & Jerry - Chase”",
          "warn|⚠ mockup check: name 1 shows the real “Chase”"}},
        {"the real artist and title, written back as TITLE and ARTIST", "Karla Moon - Midnight Runner", true,
         {"warn|⚠ mockup check: name 1 shows the real “Karla Moon”",
          "warn|⚠ mockup check: name 1 shows the real “Midnight Runner”"}},
        {"the real title inside a fake name", "Best Of Midnight Runner Tonight", true,
         {"warn|⚠ mockup check: name 1 shows the real “Midnight Runner”"}},
        {"the real title in other case and punctuation", "MIDNIGHT-RUNNER!", true,
         {"warn|⚠ mockup check: name 1 shows the real “Midnight Runner”"}},
        {"the real words inside longer words", "Karla Mooney - Midnight Runners", true, {ok}},
        {"a playlist without its count", "Rock & Roll - Ballad", false,
         {"warn|⚠ mockup check: PLAYLIST at line 6 says ENTRIES=\"\" but holds 1 entries"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeVolume lib;
        lib.add_audio({file});
        testsupport::History h = testsupport::history_of_files({file});
        h.collection[0].tags = QStringLiteral("TITLE=\"Midnight Runner\" ARTIST=\"Karla Moon\"");
        QString text = h.text();
        if (!c.with_entries) text.replace(QStringLiteral("<PLAYLIST ENTRIES=\"1\" "), QStringLiteral("<PLAYLIST "));
        write_file(lib.history(STAMPED), text.toUtf8());
        const JobOutput out = jobtest::generate(with_edited(lib.history(STAMPED), {c.name}, 1));

        ASSERT_FALSE(out.path().isEmpty());
        QStringList check_lines;
        for (const std::string& l : out.lines) {
            const QString line = QString::fromStdString(l);
            if (line.contains(QStringLiteral("mockup check"))) check_lines.append(line);
        }
        EXPECT_EQ(check_lines, c.lines);
    }
}

// An end nudge that would start the last track before the one before it is refused with one
// line, and the disk stays as it was: no link, no mockup.
TEST(GenerateJob, AnEndNudgePastThePreviousStartIsRefused) {
    FakeVolume lib;
    const QStringList files = numbered_files(3);
    lib.add_audio(files);
    GenerateRequest r = with_edited(lib.write_history(files), {"A", "B", "C"}, 3);
    r.mockup.end_nudge_secs = -600;
    const QMap<QString, QString> before = testsupport::snapshot(lib.root());
    const JobOutput out = jobtest::generate(r);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(out.result));
    ASSERT_EQ(out.lines.size(), 1u) << ::testing::PrintToString(out.lines);
    EXPECT_EQ(out.lines.front().rfind("warn|⚠ End nudge -10min would start the last track at ", 0), 0u) << out.lines.front();
    EXPECT_EQ(testsupport::snapshot(lib.root()), before);
}

// A link whose file has gone since does not play: the read-back of the job's own mockup says so.
TEST(GenerateJob, ALinkWhoseFileWentCannotBePlayed) {
    FakeVolume lib;
    const QStringList files = numbered_files(2);
    lib.add_audio(files);
    const QString history = lib.write_history(files);
    const JobOutput out = jobtest::generate(with_edited(history, {"Kept", "Dangling"}, 2));
    ASSERT_FALSE(out.path().isEmpty());
    ASSERT_TRUE(QFile::remove(lib.music(files.at(1))));
    ASSERT_TRUE(QFileInfo(lib.music("Dangling.mp3")).isSymbolicLink());

    const MockupCheck check = check_mockup(out.path(), sidecar_path_for(out.path()),
                                           player_view_of_text(read_history_file(history)), {{"Kept", "Dangling"}},
                                           text::RealTextFinder());
    EXPECT_EQ(check.problems, QStringList{"entry 2 cannot be played: Vol/:Music/:Dangling.mp3"});
}

// What a folder holds before the run stays as it is: a file of the user's, the real file of
// that very name, an old link elsewhere; the new links take the next free names.
TEST(GenerateJob, NeverReplacesWhatWasThere) {
    FakeVolume lib;
    const QStringList files = {"Song.mp3", "Own.mp3", "Third.mp3", "Fourth.mp3"};
    lib.add_audio(files);
    write_file(lib.music("Taken.mp3"), "the user's own file");
    ASSERT_TRUE(QFile::link(lib.music("nowhere.mp3"), lib.music("Fresh.mp3")));  // a dangling old link
    ASSERT_TRUE(QFile::link(lib.music("Song.mp3"), lib.music("Linked.mp3")));    // a link to another file

    const JobOutput out = jobtest::generate(with_edited(lib.write_history(files), {"Taken", "Own", "Fresh", "LINKED"}, 4));

    ASSERT_FALSE(out.path().isEmpty());
    EXPECT_EQ(read_file(lib.music("Taken.mp3")), "the user's own file");
    EXPECT_EQ(read_file(lib.music("Own.mp3")), "audio of Own.mp3");
    EXPECT_EQ(QFileInfo(lib.music("Fresh.mp3")).symLinkTarget(), lib.music("nowhere.mp3"));
    EXPECT_EQ(QFileInfo(lib.music("Linked.mp3")).symLinkTarget(), lib.music("Song.mp3"));
    const QStringList links = {"Taken (2).mp3", "Own (2).mp3", "Fresh (2).mp3", "LINKED (2).mp3"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(QFileInfo(lib.music(links.at(i))).symLinkTarget(), lib.music(files.at(i))) << i;
    QStringList keys;
    for (const QString& link : links) keys.append(FakeVolume::key(link));
    EXPECT_EQ(mockup_keys(out.path()), keys);
    EXPECT_EQ(sidecar_names(out.path()), (QStringList{"Taken", "Own", "Fresh", "LINKED"}));
    for (const std::string& l : out.lines) EXPECT_NE(l.rfind("warn|", 0), 0u) << l;
}

// A link a mockup of the folder lists may serve the next run when it still leads to the very
// file; any other, even of the right name to the right file, may be the user's and is left.
TEST(GenerateJob, ASecondRunKeepsARecordedLinkAndLeavesAnyOther) {
    FakeVolume lib;
    const QStringList files = numbered_files(3);
    lib.add_audio(files);
    const QString nml = lib.write_history(files);
    ASSERT_FALSE(jobtest::generate(with_edited(nml, {"A", "B"}, 2)).path().isEmpty());
    ASSERT_TRUE(QFile::remove(lib.music("B.mp3")));
    ASSERT_TRUE(QFile::link(lib.music(files.at(0)), lib.music("B.mp3")));  // B now leads to the first file
    ASSERT_TRUE(QFile::link(lib.music(files.at(2)), lib.music("C.mp3")));  // the user's, to the very file
    const auto inode = [](const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t a_before = inode(lib.music("A.mp3"));

    const JobOutput out = jobtest::generate(with_edited(nml, {"A", "B", "C"}, 3));

    ASSERT_FALSE(out.path().isEmpty());
    EXPECT_EQ(inode(lib.music("A.mp3")), a_before);  // kept, not made anew
    EXPECT_EQ(QFileInfo(lib.music("A.mp3")).symLinkTarget(), lib.music(files.at(0)));
    EXPECT_EQ(QFileInfo(lib.music("B.mp3")).symLinkTarget(), lib.music(files.at(0)));
    EXPECT_EQ(QFileInfo(lib.music("B (2).mp3")).symLinkTarget(), lib.music(files.at(1)));
    EXPECT_EQ(QFileInfo(lib.music("C (2).mp3")).symLinkTarget(), lib.music(files.at(2)));
    EXPECT_EQ(mockup_keys(out.path()), (QStringList{FakeVolume::key("A.mp3"), FakeVolume::key("B (2).mp3"),
                                                   FakeVolume::key("C (2).mp3")}));
    EXPECT_TRUE(out.logged("ok", "✓ mockup checked: 3 entries, all playable, no real names"));
    const std::string leftover = jobtest::line("warn", "⚠  Found leftover symlinks from a previous run — run Cleanup first if needed.");
    for (const std::string& l : out.lines) EXPECT_TRUE(l.rfind("warn|", 0) != 0 || l == leftover) << l;
}

// The record beside the mockup lists every link the run made or kept, once, with the file it
// leads to, in the order of the plays; nothing for a play whose file is missing.
TEST(GenerateJob, TheRecordListsEachLinkOfTheRun) {
    FakeVolume lib;
    const QStringList files = numbered_files(3);
    lib.add_audio(files.first(2));
    const QString nml = lib.write_history(files);
    ASSERT_FALSE(jobtest::generate(with_edited(nml, {"Ü One", "Two"}, 2)).path().isEmpty());

    const JobOutput out = jobtest::generate(with_edited(nml, {"Ü One", "Three", "Missing"}, 5));

    ASSERT_FALSE(out.path().isEmpty());
    const QString music = lib.music();
    EXPECT_EQ(QString::fromUtf8(read_file(lib.history("mockup_history_2024y05m17d_22h10m03s.links.json"))),
              "{\n"
              "  \"history\": \"history_2024y05m17d_22h10m03s.nml\",\n"
              "  \"complete\": true,\n"
              "  \"links\": [\n"
              "    {\n"
              "      \"link\": \"" + music + "/Ü One.mp3\",\n"
              "      \"target\": \"" + music + "/Artist 1 - Title 1.mp3\"\n"
              "    },\n"
              "    {\n"
              "      \"link\": \"" + music + "/Three.mp3\",\n"
              "      \"target\": \"" + music + "/Artist 2 - Title 2.mp3\"\n"
              "    },\n"
              "    {\n"
              "      \"link\": \"" + music + "/Two.mp3\",\n"
              "      \"target\": \"" + music + "/Artist 2 - Title 2.mp3\"\n"
              "    }\n"
              "  ]\n"
              "}\n");
}

// Asked to clean first, the job removes what earlier runs of the history made before it
// writes anything; without it they stay beside the new ones.
TEST(GenerateJob, CleanFirstRemovesWhatEarlierRunsLeft) {
    FakeVolume lib;
    const QStringList files = numbered_files(2);
    lib.add_audio(files);
    const QString nml = lib.write_history(files);
    ASSERT_FALSE(jobtest::generate(with_edited(nml, {"A", "B"}, 2)).path().isEmpty());
    const QString other_sidecar = lib.add_file("History/set.fakenames.txt", "not a mockup's");

    const JobOutput kept = jobtest::generate(with_edited(nml, {"C", "D"}, 2));
    ASSERT_FALSE(kept.path().isEmpty());
    for (const char* link : {"A.mp3", "B.mp3", "C.mp3", "D.mp3"}) EXPECT_TRUE(QFileInfo(lib.music(link)).isSymLink()) << link;

    GenerateRequest request = with_edited(nml, {"E", "F"}, 2);
    request.mockup.clean_first = CleanFirst::this_history;
    const JobOutput cleaned = jobtest::generate(request);
    ASSERT_FALSE(cleaned.path().isEmpty());
    ASSERT_GE(cleaned.lines.size(), 6u);
    EXPECT_EQ(cleaned.lines[0], "section|cleaning up the earlier mockups of this history first…");
    EXPECT_EQ(cleaned.lines[3], "normal|4 link(s) they made go");
    EXPECT_TRUE(cleaned.logged("ok", "\ndone — 4 symlink(s) removed, 3 file(s) deleted.")) << ::testing::PrintToString(cleaned.lines);
    for (const char* link : {"A.mp3", "B.mp3", "C.mp3", "D.mp3"}) EXPECT_FALSE(QFileInfo(lib.music(link)).isSymLink()) << link;
    EXPECT_EQ(QFileInfo(lib.music("E.mp3")).symLinkTarget(), lib.music(files.at(0)));
    EXPECT_EQ(QFileInfo(lib.music("F.mp3")).symLinkTarget(), lib.music(files.at(1)));
    EXPECT_TRUE(QFile::exists(other_sidecar));
    EXPECT_EQ(QDir(lib.history_dir()).entryList({"mockup_*"}, QDir::Files),
              (QStringList{QFileInfo(sidecar_path_for(cleaned.path())).fileName(),
                           QFileInfo(link_record_path_for(cleaned.path())).fileName(), QFileInfo(cleaned.path()).fileName()}));
    EXPECT_EQ(sidecar_names(cleaned.path()), (QStringList{"E", "F"}));
    for (const QString& file : files) EXPECT_EQ(read_file(lib.music(file)), "audio of " + file.toUtf8());
}

TEST(GenerateJob, FakeNamesStayInsideTheMusicFolder) {
    FakeVolume lib;
    const QStringList files = numbered_files(4);
    lib.add_audio(files);
    const JobOutput out =
        jobtest::generate(with_edited(lib.write_history(files), {"AC/DC - Thunderstruck", "../outside", "..", "Line\nBreak"}, 4));

    ASSERT_FALSE(out.path().isEmpty());
    const QStringList safe = {"AC-DC - Thunderstruck", "..-outside", "-", "Line-Break"};
    // The sidecar keeps the names as given, one line each.
    EXPECT_EQ(sidecar_names(out.path()), (QStringList{"AC/DC - Thunderstruck", "../outside", "..", "Line-Break"}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(QFileInfo(lib.music(safe.at(i) + ".mp3")).symLinkTarget(), lib.music(files.at(i))) << i;
    EXPECT_FALSE(QFileInfo::exists(lib.music("AC")));
    EXPECT_FALSE(QFileInfo(lib.music("../outside.mp3")).isSymbolicLink());
    EXPECT_EQ(QDir(lib.music()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size(), 8);
}

TEST(GenerateJob, AmpersandInAFakeNameKeepsTheMockupWellFormed) {
    FakeVolume lib;
    const QStringList files = {"Tom & Jerry - Chase.mp3"};
    lib.add_audio(files);
    const JobOutput out = jobtest::generate(with_edited(lib.write_history(files), {"Rock & Roll"}, 1));
    ASSERT_FALSE(out.path().isEmpty());

    QXmlStreamReader xml(read_file(out.path()));
    QStringList keys, file_attributes;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("PRIMARYKEY")) keys.append(xml.attributes().value("KEY").toString());
        if (xml.name() == QLatin1String("LOCATION")) file_attributes.append(xml.attributes().value("FILE").toString());
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(keys, QStringList{"Vol/:Music/:Rock & Roll.mp3"});
    EXPECT_EQ(file_attributes, QStringList{"Rock & Roll.mp3"});
    EXPECT_EQ(QFileInfo(lib.music("Rock & Roll.mp3")).symLinkTarget(), lib.music(files.at(0)));
}

TEST(GenerateJob, SidecarPathReplacesOnlyTheFinalExtension) {
    const struct { const char* mockup; const char* sidecar; } cases[] = {
        {"/h/mockup_history_x.nml", "/h/mockup_history_x.fakenames.txt"},
        {"/h/mockup_Set.NML", "/h/mockup_Set.fakenames.txt"},
        {"/sets.nml/mockup_a.nml.nml", "/sets.nml/mockup_a.nml.fakenames.txt"},
        {"/h/mockup_set.xml", "/h/mockup_set.xml.fakenames.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(sidecar_path_for(c.mockup), c.sidecar) << c.mockup;

    // A history named Set.NML in a folder whose name holds ".nml": the sidecar stays beside the
    // mockup and never overwrites it; the second run finds it as a leftover.
    FakeVolume lib;
    const QString folder = lib.history_dir() + "/old.nml.sets";
    const QStringList files = numbered_files(2);
    lib.add_audio(files);
    const QString nml = folder + "/Set.NML";
    write_file(nml, testsupport::history_of_files(files).bytes());

    const JobOutput first = jobtest::generate(with_edited(nml, {"One", "Two"}, 2));
    ASSERT_EQ(first.path(), folder + "/mockup_Set.NML");
    EXPECT_FALSE(first.logged_start("warn", "⚠  Found leftover"));
    EXPECT_TRUE(read_file(first.path()).startsWith("<?xml"));
    EXPECT_EQ(read_file(folder + "/mockup_Set.fakenames.txt"), "One\nTwo");

    const JobOutput second = jobtest::generate(with_edited(nml, {"One", "Two"}, 2));
    ASSERT_FALSE(second.lines.empty());
    EXPECT_EQ(second.lines.front(),
              jobtest::line("warn", "⚠  Found leftover symlinks from a previous run — run Cleanup first if needed."));
    EXPECT_EQ(second.path(), first.path());
}

TEST(GenerateJob, FailuresGiveAnErrorLineAndTheEmptyResult) {
    FakeVolume lib;
    const QStringList files = numbered_files(2);
    lib.add_audio(files);
    const QString nml = lib.write_history(files);
    const QString mockup = lib.history_dir() + "/mockup_" + STAMPED;

    // The history vanished.
    JobOutput out = jobtest::generate(with_edited(lib.history_dir() + "/history_gone.nml", {"A"}, 1));
    EXPECT_TRUE(is_empty_result(out.result));
    EXPECT_TRUE(out.logged_start("warn", "Error: "));

    // No playlist entries.
    out = jobtest::generate(with_edited(lib.write_history({}, "history_empty.nml"), {"A"}, 1));
    EXPECT_TRUE(is_empty_result(out.result));
    EXPECT_TRUE(out.logged("warn", "no tracks found in NML file."));

    // A name list that does not exist: the dispatcher says so, nothing is written.
    out = jobtest::generate(with_list(nml, lib.history_dir() + "/missing.txt", 2));
    EXPECT_TRUE(is_empty_result(out.result));
    EXPECT_TRUE(out.logged("warn", "txt not found: " + lib.history_dir() + "/missing.txt"));
    EXPECT_FALSE(QFileInfo::exists(mockup));

    // A date that would lead the mockup into another folder: refused before any link exists.
    GenerateRequest r = with_edited(nml, {"Early", "Bird"}, 2);
    r.mockup.date = MockupDate{"20/23", "12", "31"};
    out = jobtest::generate(r);
    EXPECT_TRUE(is_empty_result(out.result));
    EXPECT_TRUE(out.logged_start("warn", "Error: the fake date gives no valid file name"));
    EXPECT_FALSE(QFileInfo(lib.music("Early.mp3")).isSymbolicLink());

    // Something that cannot be replaced at the mockup's path: no success is claimed, nothing half-written.
    ASSERT_TRUE(QDir().mkpath(mockup));
    out = jobtest::generate(with_edited(nml, {"A", "B"}, 2));
    EXPECT_TRUE(is_empty_result(out.result));
    EXPECT_TRUE(out.logged("warn", "⚠ " + mockup + " is not a regular file — nothing generated."));
    EXPECT_FALSE(out.logged_start("ok", "\n✓ Done"));
    EXPECT_FALSE(out.logged_start("path", "-> "));
    EXPECT_TRUE(QFileInfo(mockup).isDir());
    EXPECT_EQ(QDir(lib.history_dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"history_2024y05m17d_22h10m03s.nml", "history_empty.nml", "mockup_" + STAMPED}));
}

// A name longer than a file system takes is cut for the link only: the link is made and
// plays, the sidecar keeps the whole name.
TEST(GenerateJob, ALongNameIsCutForItsLinkOnly) {
    FakeVolume lib;
    const QStringList files = numbered_files(2);
    lib.add_audio(files);
    const QString too_long(300, QLatin1Char('x'));
    const QString cjk = QString(100, QChar(0x6F22));
    const JobOutput out = jobtest::generate(with_edited(lib.write_history(files), {too_long, cjk}, 2));

    ASSERT_FALSE(out.path().isEmpty());
    EXPECT_EQ(QFileInfo(lib.music(QString(251, QLatin1Char('x')) + ".mp3")).symLinkTarget(), lib.music(files.at(0)));
    EXPECT_EQ(QFileInfo(lib.music(QString(83, QChar(0x6F22)) + ".mp3")).symLinkTarget(), lib.music(files.at(1)));
    EXPECT_TRUE(out.logged("ok", "  ✓ " + text::cut_pad("Artist 1 - Title 1", 32) + "  ->  " + too_long));
    EXPECT_EQ(sidecar_names(out.path()), (QStringList{too_long, cjk}));
    EXPECT_TRUE(out.logged("ok", "✓ mockup checked: 2 entries, all playable, no real names"));
    for (const std::string& l : out.lines) EXPECT_NE(l.rfind("warn|", 0), 0u) << l;
}

TEST(GenerateJob, ReadOnlyFoldersAreReportedNotClaimedAsDone) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not block the superuser";
    FakeVolume lib;
    const QStringList files = numbered_files(2);
    lib.add_audio(files);
    const QString nml = lib.write_history(files);
    const auto read_only = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    const auto writable = read_only | QFileDevice::WriteOwner;

    // Read-only music folder: no link can be made; each is reported and the mockup is written.
    ASSERT_TRUE(QFile::setPermissions(lib.music(), read_only));
    JobOutput out = jobtest::generate(with_edited(nml, {"A", "B"}, 2));
    QFile::setPermissions(lib.music(), writable);
    EXPECT_FALSE(out.path().isEmpty());
    EXPECT_TRUE(out.logged("warn", "⚠ 2 links could not be made"));
    EXPECT_TRUE(out.logged("normal", "\nDone — 2 tracks"));
    EXPECT_FALSE(out.logged("ok", "\n✓ Done — 2 tracks"));
    EXPECT_FALSE(out.logged_start("warn", "⚠  "));
    EXPECT_FALSE(QFileInfo(lib.music("A.mp3")).isSymbolicLink());

    // Read-only history folder: the mockup cannot be written, so no success is claimed.
    const QString other = lib.write_history(files, "history_2024y05m18d_22h10m03s.nml");
    ASSERT_TRUE(QFile::setPermissions(lib.history_dir(), read_only));
    out = jobtest::generate(with_edited(other, {"A", "B"}, 2));
    QFile::setPermissions(lib.history_dir(), writable);
    EXPECT_TRUE(is_empty_result(out.result));
    EXPECT_TRUE(out.logged_start("warn", "Error: cannot write"));
    EXPECT_FALSE(out.logged_start("path", "-> "));
    EXPECT_FALSE(QFileInfo::exists(lib.history_dir() + "/mockup_history_2024y05m18d_22h10m03s.nml"));
}

TEST(GenerateJob, LongNameListUsesOnlyTheNamesItNeeds) {
    FakeVolume lib;
    const QStringList files = numbered_files(40);
    lib.add_audio(files);
    const QStringList list = numbered(QStringLiteral("Listed"), 10000);
    const JobOutput out = jobtest::generate(with_list(lib.write_history(files), write_names(lib, list), 40));

    ASSERT_FALSE(out.path().isEmpty());
    EXPECT_EQ(sidecar_names(out.path()), list.first(40));
    EXPECT_EQ(playlist_entries_attribute(out.path()), 40);
}

// Links in a folder of their own: one folder beside the mockup, named after it, on the volume
// whose real path holds the history folder (the nearest one; a Mac's start-up disk entry
// leads to "/"). The keys and the collection name that folder; no music folder shows.
TEST(GenerateJob, LinksInAFolderOfTheirOwn) {
    const struct {
        const char* what;
        bool external;  // a volume entry for the temporary folder itself, besides the start-up disk
    } cases[] = {{"the start-up disk", false}, {"the nearest volume", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeVolume lib;
        const QStringList files = numbered_files(3);
        lib.add_audio(files);
        ASSERT_TRUE(QFile::link("/", lib.volume_root() + "/Macintosh HD"));
        if (c.external) { ASSERT_TRUE(QFile::link(lib.root(), lib.volume_root() + "/Ext")); }
        GenerateRequest request = with_edited(lib.write_history(files), {"Same - One", "Same - One", "Two - Tune"}, 4);
        request.mockup.own_links_folder = true;
        const JobOutput out = jobtest::generate(request);

        ASSERT_FALSE(out.path().isEmpty()) << ::testing::PrintToString(out.lines);
        const QString folder = lib.history_dir() + "/mockup_" + QString(STAMPED).chopped(4) + ".links";
        const QStringList links = {"Same - One.mp3", "Same - One (2).mp3", "Two - Tune.mp3"};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(QFileInfo(folder + "/" + links.at(i)).symLinkTarget(), lib.music(files.at(i))) << i;
        EXPECT_EQ(QDir(lib.music()).entryList(QDir::System | QDir::Files).size(), 3);  // no link among the music
        QString prefix = c.external ? QString("Ext/:") : "Macintosh HD" + QString(lib.root()).replace("/", "/:") + "/:";
        prefix += "History/:mockup_" + QString(STAMPED).chopped(4) + ".links/:";
        EXPECT_EQ(mockup_keys(out.path()), (QStringList{prefix + "Same - One.mp3", prefix + "Same - One (2).mp3",
                                                         prefix + "Two - Tune.mp3", prefix + "Same - One.mp3"}));
        const QString text = text_of(out.path());
        EXPECT_FALSE(text.contains("/:Music/:")) << text.toStdString();
        EXPECT_TRUE(out.logged("ok", "✓ mockup checked: 4 entries, all playable, no real names"));
    }
}

// Without a volume that holds the history folder the keys could not name the links folder:
// one line says so, and nothing is made.
TEST(GenerateJob, LinksFolderWithoutAVolumeIsRefused) {
    FakeVolume lib;
    const QStringList files = numbered_files(2);
    lib.add_audio(files);
    GenerateRequest request = with_edited(lib.write_history(files), {"A", "B"}, 2);
    request.mockup.own_links_folder = true;
    const JobOutput out = jobtest::generate(request);

    EXPECT_TRUE(is_empty_result(out.result));
    EXPECT_TRUE(out.logged("warn", "⚠ links in a folder of their own: no volume in “" + lib.volume_root() + "” holds “" +
                                       lib.history_dir() + "” — nothing generated."))
        << ::testing::PrintToString(out.lines);
    EXPECT_EQ(QDir(lib.history_dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{STAMPED});
    EXPECT_EQ(QDir(lib.music()).entryList(QDir::System | QDir::Files).size(), 2);
}

// A music folder that takes no link is no obstacle when the links have a folder of their own.
TEST(GenerateJob, ReadOnlyMusicFolderWithLinksFolderGivesAFullMockup) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not block the superuser";
    FakeVolume lib;
    const QStringList files = numbered_files(2);
    lib.add_audio(files);
    ASSERT_TRUE(QFile::link("/", lib.volume_root() + "/Macintosh HD"));
    GenerateRequest request = with_edited(lib.write_history(files), {"A", "B"}, 2);
    request.mockup.own_links_folder = true;
    ASSERT_TRUE(QFile::setPermissions(lib.music(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const JobOutput out = jobtest::generate(request);
    QFile::setPermissions(lib.music(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::WriteOwner);

    ASSERT_FALSE(out.path().isEmpty());
    EXPECT_TRUE(out.logged("ok", "✓ mockup checked: 2 entries, all playable, no real names"));
    for (const std::string& l : out.lines) EXPECT_NE(l.rfind("warn|", 0), 0u) << l;
}
