// Generation over plays of every shape Traktor writes, keys as Traktor writes them, names
// that XML cannot hold, and keys that try to climb out of their volume.
#include "core/jobs/cleanup_job.h"
#include "core/jobs/generate_job.h"
#include "core/jobs/preview_job.h"

#include "core/history/history_reading.h"
#include "fake_volume.h"
#include "history_builder.h"
#include "job_test_util.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace quillory;
using jobtest::JobOutput;
using testsupport::FakeVolume;
using testsupport::read_file;
using testsupport::snapshot;
using testsupport::write_file;

namespace {

// Both fields go into the XML as given, so a key may carry stray spaces, ".." pieces or character
// references, which a key rebuilt from a clean path could not.
struct PlaySpec {
    QString type;
    QString key;  // as written in the file
};

// A history with one collection entry per distinct key (a real title and artist each), first
// those of keys it never plays, and one playlist entry per play.
QByteArray history_of(const QList<PlaySpec>& plays, const QStringList& unplayed = {}) {
    // A key that is played twice is added twice; only the collection is reduced to distinct keys.
    QStringList keys;
    for (const PlaySpec& p : plays) keys.append(p.key);
    testsupport::History h;
    h.plays = testsupport::plays_of(keys);
    // plays_of takes keys alone, so the type is patched in afterwards by index; this relies on its
    // returning one play per key, in the same order.
    for (qsizetype i = 0; i < plays.size(); ++i) h.plays[i].type = plays[i].type;
    h.collection = testsupport::listings(h.plays, unplayed);
    // The number is the place in the collection, not in the plays, so with one unplayed key that
    // entry is 0 and the first played one is 1. Every title and artist begins with "Real ", which
    // lets a test search a mockup for leaked tags.
    for (qsizetype i = 0; i < h.collection.size(); ++i)
        h.collection[i].tags = QStringLiteral("MODIFIED_DATE=\"2024/1/1\" TITLE=\"Real Title %1\" ARTIST=\"Real Artist %1\"").arg(i);
    return h.bytes();
}

JobOutput generate(const QString& nml, const QStringList& names, int n) {
    GenerateRequest r;
    r.nml_path = nml;
    r.names.method = NameMethod::auto_generate;
    r.edited_names = names;
    r.mockup.tracks = n;
    return jobtest::generate(r);
}

// Members are initialised in the order they are declared, so disk has to stay first: root and
// history are both computed from it. GoogleTest builds a new fixture for each test, so each one
// starts with its own volume.
class Tree : public ::testing::Test {
protected:
    FakeVolume disk;
    QString root = disk.volume_root();
    QString history = disk.history("history_2024y01m01d_20h00m00s.nml");
};

}  // namespace

// Both files are called x.mp3, so a rename that matched collection entries by file name alone
// could give A's entry the name meant for B. Running with both collection orders keeps a lucky
// order from hiding that.
TEST_F(Tree, SameFileNameInTwoFoldersKeepsEachPlayLocated) {
    // The folder B file is played first; its collection entry comes first or second.
    const QList<PlaySpec> plays{{"TRACK", "Vol/:B/:x.mp3"}, {"TRACK", "Vol/:A/:x.mp3"}};
    write_file(root + "/Vol/A/x.mp3", "audio A");
    write_file(root + "/Vol/B/x.mp3", "audio B");
    // The key goes in as the unplayed argument of history_of although it is played. As the
    // collection holds one entry per distinct key, this adds nothing and only decides which entry
    // comes first.
    for (const QStringList& listed_first : {QStringList{"Vol/:A/:x.mp3"}, QStringList{"Vol/:B/:x.mp3"}}) {
        SCOPED_TRACE(listed_first.first().toStdString() + " listed first");
        write_file(history, history_of(plays, listed_first));
        const JobOutput run = generate(history, {"Fake - B", "Fake - A"}, 2);
        ASSERT_FALSE(run.path().isEmpty()) << ::testing::PrintToString(run.lines);
        EXPECT_TRUE(run.logged("ok", "✓ mockup checked: 2 entries, all playable, no real names"))
            << ::testing::PrintToString(run.lines);

        // play_keys comes from the playlist and located from the collection. Joining VOLUME, DIR
        // and FILE gives the form of a play key: "Vol", "/:B/:" and "Fake - B.mp3" make
        // "Vol/:B/:Fake - B.mp3".
        QStringList play_keys, located;
        QXmlStreamReader xml(read_file(run.path()));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == u"PRIMARYKEY") play_keys.append(a.value("KEY").toString());
            if (xml.name() == u"LOCATION")
                located.append(a.value("VOLUME").toString() + a.value("DIR").toString() + a.value("FILE").toString());
        }
        EXPECT_EQ(play_keys, (QStringList{"Vol/:B/:Fake - B.mp3", "Vol/:A/:Fake - A.mp3"}));
        ASSERT_EQ(located.size(), 2);
        // Only membership is checked here, because the order of the collection entries differs
        // between the two passes.
        for (const QString& key : located) EXPECT_TRUE(play_keys.contains(key)) << key.toStdString();
        // Both passes share one volume, so the mockup and links of the first are cleared before
        // the second generates the same names.
        jobtest::cleanup(disk.history_dir());
    }
}

// Each case writes its files and history, generates, then checks the log, the playlist count, the
// play types read back, and the links on disk.
TEST_F(Tree, PlaysOfEveryShapeAreNamedLinkedAndCounted) {
    struct Link {
        QString path, target;  // under the volume root
    };
    // A name replaces the file's stem but keeps its kind: S.STEM.M4A named "Z - S" becomes "Z -
    // S.stem.m4a", in lower case. Each forbidden code point turns into "-", so D, U+0001, E gives
    // "D-E". A folder's trailing space is kept when the disk has that folder, even beside a
    // trimmed twin, and dropped when only the trimmed folder exists.
    const struct Case {
        const char* what;
        QStringList disk;  // audio files under the volume root
        QList<PlaySpec> plays;
        // One name per play of the history, including plays past the cut point, whose names go
        // unused.
        QStringList names;
        // Smaller than the number of plays, this cuts the history; larger, it starts over from the
        // first play, so 4 from a track and a stem gives track, stem, track, stem.
        int n;
        QList<PlayType> types;  // of the mockup's plays
        // Repeated plays share one link, so a case with n = 4 can list just two.
        QList<Link> links;
    } cases[] = {
        {"a stem play before the cut point",
         {"Vol/M/s.stem.mp4", "Vol/M/a.mp3", "Vol/M/b.mp3"},
         {{"STEM", "Vol/:M/:s.stem.mp4"}, {"TRACK", "Vol/:M/:a.mp3"}, {"TRACK", "Vol/:M/:b.mp3"}},
         {"X - S", "Y - A", "Z - B"},
         2,
         {PlayType::stem, PlayType::track},
         {{"Vol/M/X - S.stem.mp4", "Vol/M/s.stem.mp4"}, {"Vol/M/Y - A.mp3", "Vol/M/a.mp3"}}},
        {"a stem play after the cut point",
         {"Vol/M/a.mp3", "Vol/M/b.mp3", "Vol/M/S.STEM.M4A"},
         {{"TRACK", "Vol/:M/:a.mp3"}, {"TRACK", "Vol/:M/:b.mp3"}, {"STEM", "Vol/:M/:S.STEM.M4A"}},
         {"X - A", "Y - B", "Z - S"},
         2,
         {PlayType::track, PlayType::track},
         {{"Vol/M/X - A.mp3", "Vol/M/a.mp3"}, {"Vol/M/Y - B.mp3", "Vol/M/b.mp3"}}},
        {"a stem play repeated past the history's end",
         {"Vol/M/a.mp3", "Vol/M/S.STEM.M4A"},
         {{"TRACK", "Vol/:M/:a.mp3"}, {"STEM", "Vol/:M/:S.STEM.M4A"}},
         {"X - A", "Z - S"},
         4,
         {PlayType::track, PlayType::stem, PlayType::track, PlayType::stem},
         {{"Vol/M/X - A.mp3", "Vol/M/a.mp3"}, {"Vol/M/Z - S.stem.m4a", "Vol/M/S.STEM.M4A"}}},
        {"a folder whose name ends with a space",
         {"Vol/Andi continuing /x.mp3", "Vol/Andi continuing/decoy.mp3"},
         {{"TRACK", "Vol/:Andi continuing /:x.mp3"}},
         {"N - X"},
         1,
         {PlayType::track},
         {{"Vol/Andi continuing /N - X.mp3", "Vol/Andi continuing /x.mp3"}}},
        {"spaces around pieces whose folders on disk have none",
         {"Vol/Music/x.mp3"},
         {{"TRACK", " Vol /: Music /: x.mp3"}},
         {"N - X"},
         1,
         {PlayType::track},
         {{"Vol/Music/N - X.mp3", "Vol/Music/x.mp3"}}},
        {"names with code points XML forbids",
         {"Vol/M/a.mp3", "Vol/M/b.mp3", "Vol/M/c.mp3"},
         {{"TRACK", "Vol/:M/:a.mp3"}, {"TRACK", "Vol/:M/:b.mp3"}, {"TRACK", "Vol/:M/:c.mp3"}},
         {QString("A") + QChar(0xFFFE) + " - B", QString("C") + QChar(0xFFFF), QString("D") + QChar(0x01) + "E"},
         3,
         {PlayType::track, PlayType::track, PlayType::track},
         {{"Vol/M/A- - B.mp3", "Vol/M/a.mp3"}, {"Vol/M/C-.mp3", "Vol/M/b.mp3"}, {"Vol/M/D-E.mp3", "Vol/M/c.mp3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A volume per case, since several cases use the same Vol/M folder and would otherwise see
        // each other's files and links.
        const FakeVolume here;
        const QString volumes = here.volume_root();
        for (const QString& f : c.disk) write_file(volumes + "/" + f, "audio");
        const QString nml = here.history("history_1.nml");
        write_file(nml, history_of(c.plays));

        const JobOutput run = generate(nml, c.names, c.n);
        ASSERT_FALSE(run.path().isEmpty()) << ::testing::PrintToString(run.lines);
        EXPECT_TRUE(run.logged("ok", QStringLiteral("\n✓ Done — %1 tracks").arg(c.n)));
        EXPECT_TRUE(run.logged("ok", QStringLiteral("✓ mockup checked: %1 entries, all playable, no real names").arg(c.n)))
            << ::testing::PrintToString(run.lines);
        const QString text = QString::fromUtf8(read_file(run.path()));
        EXPECT_TRUE(text.contains(QStringLiteral("<PLAYLIST ENTRIES=\"%1\"").arg(c.n)));
        // Read back through the history reader with no limit on tracks, so a missing, extra or
        // reordered play shows up as a different list.
        QList<PlayType> types;
        for (const HistoryTrack& t : get_history_tracks(text, ALL_TRACKS)) types.append(t.type);
        EXPECT_EQ(types, c.types);
        for (const Link& l : c.links) {
            const QFileInfo link(volumes + "/" + l.path);
            EXPECT_TRUE(link.isSymLink()) << l.path.toStdString();
            // Qt gives the link target as an absolute path even when the link itself is relative,
            // hence the full path on the right.
            EXPECT_EQ(link.symLinkTarget(), volumes + "/" + l.target) << l.path.toStdString();
        }
    }
}

TEST_F(Tree, ACutMockupKeepsOnlyTheCollectionEntriesOfItsPlays) {
    // The same file name in two folders, the one listed first never played; a file played twice.
    for (const QString& f : QStringList{"Vol/N/x.mp3", "Vol/M/x.mp3", "Vol/M/b.mp3", "Vol/N/c.mp3"}) write_file(root + "/" + f, "audio");
    write_file(history, history_of({{"TRACK", "Vol/:M/:x.mp3"},
                                    {"TRACK", "Vol/:M/:b.mp3"},
                                    {"TRACK", "Vol/:M/:x.mp3"},
                                    {"TRACK", "Vol/:N/:c.mp3"}},
                                   {"Vol/:N/:x.mp3"}));
    const JobOutput run = generate(history, {"P0 - X", "P1 - B", "P2 - X", "P3 - C"}, 3);
    ASSERT_FALSE(run.path().isEmpty()) << ::testing::PrintToString(run.lines);
    EXPECT_TRUE(run.logged("ok", "✓ mockup checked: 3 entries, all playable, no real names"))
        << ::testing::PrintToString(run.lines);

    const QString text = QString::fromUtf8(read_file(run.path()));
    QStringList keys;
    for (const CollectionEntry& e : collection_entries(text)) keys.append(e.key);
    // The second play of x.mp3, under another name, has an entry of its own beside the first.
    EXPECT_EQ(keys, (QStringList{"Vol/:M/:P0 - X.mp3", "Vol/:M/:P2 - X.mp3", "Vol/:M/:P1 - B.mp3"}));
    EXPECT_TRUE(text.contains("<COLLECTION ENTRIES=\"3\"><ENTRY MODIFIED_DATE=\"2024/1/1\" TITLE=\"X\" ARTIST=\"P0\">"));
    EXPECT_TRUE(text.contains("<ENTRY MODIFIED_DATE=\"2024/1/1\" TITLE=\"X\" ARTIST=\"P2\">"));
    for (const char* real : {"Real ", "\"x.mp3\"", "b.mp3", "c.mp3", "/:N/:"}) EXPECT_FALSE(text.contains(real)) << real;
}

TEST_F(Tree, AKeyThatClimbsOutOfItsVolumeNamesNoMusicFile) {
    // A real file outside the volume root, with a link of our own shape beside it:
    // a generation or clean-up that followed the key would touch this folder.
    const QString outside = disk.path("outside/victim");
    write_file(outside + "/x.mp3", "someone else's audio");
    ASSERT_TRUE(QFile::link("x.mp3", outside + "/Fake.mp3"));
    write_file(root + "/Vol/x.mp3", "audio");
    write_file(root + "/Vol/Music/ok.mp3", "audio");
    const QMap<QString, QString> outside_before = snapshot(disk.path("outside"));

    const QStringList hostile = {
        "../outside/:victim/:x.mp3",                              // ".." as the volume
        " .. /:outside/:victim/:x.mp3",                           // the same, with spaces
        "Vol/:../:outside/:victim/:x.mp3",                        // ".." as a piece
        "Vol/:../../outside/victim/:x.mp3",                       // ".." inside a piece
        "Vol/:..&#47;..&#47;outside&#47;victim/:x.mp3",           // a "/" by character reference
        "Vol/:./:x.mp3",                                          // "."
        "Vol/:" + outside + "/:x.mp3",                            // an absolute-looking piece
        "Vol/:x.mp3/:..",                                         // ".." as the file
        "Vol",                                                    // a volume alone
        "Vol/:",                                                  // no file piece
    };
    for (const QString& key : hostile) EXPECT_EQ(TraktorKey(key).music_file_path(), std::nullopt) << key.toStdString();

    QList<PlaySpec> plays;
    for (const QString& key : hostile) plays.append(PlaySpec{"TRACK", key});
    plays.append(PlaySpec{"TRACK", "Vol/:Music/:ok.mp3"});
    write_file(history, history_of(plays));
    QStringList names;
    for (qsizetype i = 0; i < plays.size(); ++i) names.append(QStringLiteral("Fake"));
    names.last() = "Fine - Name";

    const JobOutput run = generate(history, names, int(plays.size()));
    ASSERT_FALSE(run.path().isEmpty());
    EXPECT_TRUE(run.logged("warn", QStringLiteral("⚠  %1 files not found (symlinks skipped)").arg(hostile.size())));
    EXPECT_TRUE(QFileInfo(root + "/Vol/Music/Fine - Name.mp3").isSymLink());
    EXPECT_EQ(snapshot(disk.path("outside")), outside_before);

    // Without its record the clean-up looks for the mockup's links in the folders its keys
    // name, never in the folder a hostile key points to, where a link of that name waits.
    ASSERT_TRUE(QFile::remove(link_record_path_for(run.path())));
    jobtest::cleanup(disk.history_dir());
    EXPECT_EQ(snapshot(disk.path("outside")), outside_before);
    EXPECT_FALSE(QFileInfo(root + "/Vol/Music/Fine - Name.mp3").isSymLink());

    // The preview still names every play.
    PreviewRequest preview;
    preview.nml_path = history;
    preview.names.method = NameMethod::auto_generate;
    preview.tracks = 100;
    const auto previewed = jobtest::preview(preview);
    ASSERT_TRUE(std::holds_alternative<PreviewNames>(previewed.result));
    EXPECT_EQ(std::get<PreviewNames>(previewed.result).names.size(), plays.size());
}

// A history far longer than any set: every one of its 12,000 plays is read, renamed and
// linked, so no play of the mockup still names its real file.
TEST(LongHistory, EveryPlayOfTwelveThousandIsRenamed) {
    FakeVolume lib;
    const QStringList files = testsupport::numbered_files(12000);
    lib.add_audio(files);
    GenerateRequest r;
    r.nml_path = lib.write_history(files);
    r.names.method = NameMethod::auto_generate;
    r.mockup.tracks = int(files.size());
    const JobOutput out = jobtest::generate(r);
    ASSERT_FALSE(out.path().isEmpty()) << ::testing::PrintToString(out.lines);
    EXPECT_TRUE(out.logged("ok", "✓ mockup checked: 12000 entries, all playable, no real names"));
    const QString text = QString::fromUtf8(read_file(out.path()));
    const QList<HistoryTrack> plays = get_history_tracks(text, ALL_TRACKS);
    ASSERT_EQ(plays.size(), 12000);
    const QSet<QString> real(files.cbegin(), files.cend());
    qsizetype real_keys = 0;
    for (const HistoryTrack& play : plays) real_keys += real.contains(play.filename);
    EXPECT_EQ(real_keys, 0);
    EXPECT_TRUE(text.contains("<PLAYLIST ENTRIES=\"12000\" "));
}
