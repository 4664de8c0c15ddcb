// Plays streamed from a service (the key is a web address) mixed with plays of files, end to
// end: preview, a mockup at full length, cut and lengthened, the self-check, the clean-up.
#include "core/jobs/cleanup_job.h"
#include "core/jobs/generate_job.h"
#include "core/jobs/preview_job.h"

#include "core/history/history_reading.h"
#include "fake_volume.h"
#include "history_builder.h"
#include "job_test_util.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace quillory;
using jobtest::JobOutput;
using testsupport::read_file;
using testsupport::write_file;

namespace {

// The fixture history has seven plays. Plays 1, 2, 4 and 5, counted from 0, are streamed, and
// SUGAR is both play 1 and play 4, so four streamed plays share three addresses. Counts of plays
// and counts of collection entries differ by that one repeat.
const QString SOURCE = QStringLiteral("history_2025y03m14d_23h05m00s.nml");
const QString SUGAR = QStringLiteral("beatport://tracks/18339259");
const QString KORA = QStringLiteral("beatsource://tracks/7720931");
const QString PAPER = QStringLiteral("beatport://tracks/20011455");

struct Entry {
    QString key;  // VOLUME + DIR + FILE, else WEBADDRESS, decoded
    QString title, artist;
};

// What an XML reader sees in a mockup.
struct Read {
    QStringList keys;  // of the playlist's plays
    // Stays -1 when the mockup has no PLAYLIST element at all; an element that lacks the attribute
    // gives 0 through toInt.
    int entries_attribute = -1;
    QList<Entry> collection;
    int collection_attribute = -1;
};

// Walks the file once, start tag by start tag. An ENTRY inside the COLLECTION opens a pending
// entry with its tags, and the LOCATION that follows supplies the key and files it. Going through
// a real XML reader also decodes entities, so the keys compare as plain text.
Read read_xml(const QString& path) {
    Read r;
    QXmlStreamReader xml(read_file(path));
    std::optional<Entry> entry;
    bool in_collection = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // Must come before the line that skips all but start tags, or the flag would never be
        // cleared and the playlist's ENTRY elements would count as collection entries.
        if (xml.isEndElement() && xml.name() == u"COLLECTION") in_collection = false;
        if (!xml.isStartElement()) continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == u"COLLECTION") {
            in_collection = true;
            r.collection_attribute = a.value("ENTRIES").toInt();
        }
        if (xml.name() == u"PLAYLIST") r.entries_attribute = a.value("ENTRIES").toInt();
        // Keys are kept in document order with repeats, so a track played twice appears twice.
        if (xml.name() == u"PRIMARYKEY") r.keys.append(a.value("KEY").toString());
        if (in_collection && xml.name() == u"ENTRY")
            entry = Entry{{}, a.value("TITLE").toString(), a.value("ARTIST").toString()};
        // An entry without a LOCATION is never filed, and would show as a list shorter than the
        // ENTRIES attribute. The reset below keeps a second LOCATION from filing the same entry
        // again.
        if (xml.name() == u"LOCATION" && entry) {
            entry->key = a.hasAttribute("WEBADDRESS")
                             ? a.value("WEBADDRESS").toString()
                             : a.value("VOLUME").toString() + a.value("DIR").toString() + a.value("FILE").toString();
            r.collection.append(*entry);
            entry.reset();
        }
    }
    // The reader also reports its end after a parse error, so malformed XML would otherwise pass
    // as a short but valid mockup.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return r;
}

QStringList lines_ending_with(const JobOutput& out, const std::string& end) {
    QStringList found;
    // The length test comes first because the sizes are unsigned: for a line shorter than the
    // ending the subtraction would wrap round to a huge position, and compare would throw.
    for (const std::string& l : out.lines)
        if (l.size() >= end.size() && l.compare(l.size() - end.size(), end.size(), end) == 0) found.append(QString::fromStdString(l));
    return found;
}

// A logged line starts with its tag and a bar, as in "ok|…", so searching for "warn|" asks whether
// anything was logged as a warning.
bool any_line_holds(const JobOutput& out, const std::string& part) {
    return std::any_of(out.lines.begin(), out.lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The fixture in Traktor's layout: three files of Vol/Music and three streamed tracks, seven plays.
class Streamed : public ::testing::Test {
protected:
    testsupport::FakeVolume disk;
    // Built from disk, so it has to be declared after it: members are initialised in order of
    // declaration.
    QString history = disk.history(SOURCE);

    // GoogleTest builds a new fixture object for each test, so each one starts with its own
    // volume, holding the history and the three files that its unstreamed plays point to.
    void SetUp() override {
        write_file(history, read_file(testsupport::fixture_path("streamed/" + SOURCE)));
        disk.add_audio({"01 - Alpha - First Light.mp3", "Beta & Co - Second.flac", "Gamma - Third.mp3"});
    }

    // Makes a mockup of n plays. The number in each fake name is the position of its play, counted
    // from 0, so an expected key or title shows which play it came from. There are seven names
    // whatever n is: 3 leaves some unused, and 10 goes past them.
    JobOutput generate(int n) const {
        GenerateRequest r;
        r.nml_path = history;
        r.names.method = NameMethod::auto_generate;
        r.edited_names = QStringList{"Nobody 0 - Nothing 0", "Nobody 1 - Nothing 1", "Nobody 2 - Nothing 2",
                                     "Nobody 3 - Nothing 3", "Nobody 4 - Nothing 4", "Nobody 5 - Nothing 5",
                                     "Nobody 6 - Nothing 6"};
        r.mockup.tracks = n;
        return jobtest::generate(r);
    }
};

}  // namespace

TEST_F(Streamed, TracksAreNamedByTheirCollectionEntries) {
    QStringList names;
    for (const HistoryTrack& t : get_history_tracks(read_history_file(history), ALL_TRACKS)) names.append(t.name);
    // Names come back with their XML entities still escaped, hence "&amp;", and a track without an
    // artist is its title alone, with no " - ". The repeated address gives the same name both
    // times.
    EXPECT_EQ(names, (QStringList{"01 - Alpha - First Light", "Sugar Hill - I Love You So",
                                  "Kora Vale &amp; The Tides - Midnight Drive (Extended Mix)", "Beta &amp; Co - Second",
                                  "Sugar Hill - I Love You So", "Paper Lanterns", "Gamma - Third"}));
}

TEST_F(Streamed, PreviewHandsTheMethodsTrackNamesNotAddresses) {
    for (const NameMethod method : {NameMethod::auto_generate, NameMethod::shuffle_mix, NameMethod::word_scramble}) {
        SCOPED_TRACE(name_method_text(method).toStdString());
        const JobOutput out = jobtest::preview({history, {method}, 35});
        const PreviewNames* preview = std::get_if<PreviewNames>(&out.result);
        // get_if gives null when the job ended with another kind of result, so this has to stop
        // the test before the pointer is used.
        ASSERT_NE(preview, nullptr) << ::testing::PrintToString(out.lines);
        const QStringList* names = &preview->names;
        EXPECT_EQ(names->size(), 7);
        // The numbers are the tail of each address; one of them in a name would mean that a method
        // was handed the address instead of the title and artist.
        for (const QString& name : *names)
            for (const char* number : {"18339259", "7720931", "20011455"}) EXPECT_FALSE(name.contains(number)) << name.toStdString();
    }
}

TEST_F(Streamed, FullMockupLinksFilesAndKeepsAddresses) {
    // Taken before the job runs, to be compared with the volume after the clean-up at the end.
    const QMap<QString, QString> before = testsupport::snapshot(disk.root());
    const JobOutput out = generate(7);
    ASSERT_FALSE(out.path().isEmpty()) << ::testing::PrintToString(out.lines);

    // The link list says which plays are streamed; the counts say the truth.
    const QStringList streamed_lines = lines_ending_with(out, "  (streamed, needs no link)");
    // Four lines for three addresses, as each play has a line of its own. An assertion, because
    // the first line is indexed below.
    ASSERT_EQ(streamed_lines.size(), 4);
    for (const QString& l : streamed_lines) EXPECT_TRUE(l.startsWith("ok|  ✓ ")) << l.toStdString();
    EXPECT_TRUE(streamed_lines[0].contains("  ->  Nobody 1 - Nothing 1  ")) << streamed_lines[0].toStdString();
    EXPECT_TRUE(out.logged("ok", "4 streamed track(s) kept their address"));
    EXPECT_TRUE(out.logged("ok", "✓ mockup checked: 7 entries (4 streamed), all playable, no real names"))
        << ::testing::PrintToString(out.lines);
    EXPECT_FALSE(any_line_holds(out, "not found"));
    EXPECT_FALSE(any_line_holds(out, "warn|"));

    const Read mockup = read_xml(out.path());
    // A file's key takes the fake name but keeps the real file's extension, so play 3 stays .flac.
    // A streamed key is the address unchanged, with the fake name showing only in the collection
    // tags.
    EXPECT_EQ(mockup.keys, (QStringList{"Vol/:Music/:Nobody 0 - Nothing 0.mp3", SUGAR, KORA,
                                        "Vol/:Music/:Nobody 3 - Nothing 3.flac", SUGAR, PAPER,
                                        "Vol/:Music/:Nobody 6 - Nothing 6.mp3"}));
    EXPECT_EQ(mockup.entries_attribute, 7);
    // Every entry stays, under the fake name of its track's first play.
    EXPECT_EQ(mockup.collection_attribute, 6);
    ASSERT_EQ(mockup.collection.size(), 6);
    // "Nobody 4" is absent: play 4 is SUGAR again, whose single entry already bears the name of
    // play 1. That is why seven plays give six entries.
    const QList<std::pair<QString, QString>> expected = {
        {"Vol/:Music/:Nobody 0 - Nothing 0.mp3", "Nobody 0 - Nothing 0"},
        {SUGAR, "Nobody 1 - Nothing 1"},
        {KORA, "Nobody 2 - Nothing 2"},
        {"Vol/:Music/:Nobody 3 - Nothing 3.flac", "Nobody 3 - Nothing 3"},
        {PAPER, "Nobody 5 - Nothing 5"},
        {"Vol/:Music/:Nobody 6 - Nothing 6.mp3", "Nobody 6 - Nothing 6"},
    };
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(mockup.collection[i].key, expected[i].first) << i;
        EXPECT_EQ(mockup.collection[i].artist + " - " + mockup.collection[i].title, expected[i].second) << i;
    }

    // Links beside the files, none for an address.
    const QString music = disk.music();
    EXPECT_EQ(QFileInfo(music + "/Nobody 0 - Nothing 0.mp3").symLinkTarget(), music + "/01 - Alpha - First Light.mp3");
    EXPECT_EQ(QFileInfo(music + "/Nobody 3 - Nothing 3.flac").symLinkTarget(), music + "/Beta & Co - Second.flac");
    EXPECT_EQ(QFileInfo(music + "/Nobody 6 - Nothing 6.mp3").symLinkTarget(), music + "/Gamma - Third.mp3");
    // QDir::System makes the listing include links whose target is missing, so a stray broken link
    // would be counted too.
    QStringList made = QDir(music).entryList({"Nobody*"}, QDir::AllEntries | QDir::System);
    EXPECT_EQ(made.size(), 3) << made.join(", ").toStdString();

    // The clean-up takes exactly what the mockup made: its record lists no address.
    const JobOutput cleaned = jobtest::cleanup(disk.history_dir());
    EXPECT_TRUE(std::holds_alternative<CleanupDone>(cleaned.result));
    EXPECT_TRUE(cleaned.logged("ok", "\ndone — 3 symlink(s) removed, 3 file(s) deleted.")) << ::testing::PrintToString(cleaned.lines);
    EXPECT_EQ(testsupport::snapshot(disk.root()), before);
}

TEST_F(Streamed, CutAndLengthenedMockupsKeepAddresses) {
    const struct {
        int n;
        QStringList keys;
        // Counted in plays: at length 10, plays 7 to 9 repeat plays 0 to 2, which adds two
        // streamed plays to the history's four and makes 6.
        int streamed;
        // Each track once, in collection order. Cutting to 3 drops the entries that are no longer
        // played, while lengthening to 10 adds none, so six remain.
        QStringList collection;
    } cases[] = {
        {3, {"Vol/:Music/:Nobody 0 - Nothing 0.mp3", SUGAR, KORA}, 2, {"Vol/:Music/:Nobody 0 - Nothing 0.mp3", SUGAR, KORA}},
        // Plays past the history's end repeat its first plays, addresses as they are.
        {10,
         {"Vol/:Music/:Nobody 0 - Nothing 0.mp3", SUGAR, KORA, "Vol/:Music/:Nobody 3 - Nothing 3.flac", SUGAR, PAPER,
          "Vol/:Music/:Nobody 6 - Nothing 6.mp3", "Vol/:Music/:Nobody 0 - Nothing 0.mp3", SUGAR, KORA},
         6,
         {"Vol/:Music/:Nobody 0 - Nothing 0.mp3", SUGAR, KORA, "Vol/:Music/:Nobody 3 - Nothing 3.flac", PAPER,
          "Vol/:Music/:Nobody 6 - Nothing 6.mp3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        const JobOutput out = generate(c.n);
        ASSERT_FALSE(out.path().isEmpty()) << ::testing::PrintToString(out.lines);
        EXPECT_TRUE(out.logged("ok", QStringLiteral("%1 streamed track(s) kept their address").arg(c.streamed)));
        EXPECT_TRUE(out.logged("ok", QStringLiteral("✓ mockup checked: %1 entries (%2 streamed), all playable, no real names")
                                         .arg(c.n)
                                         .arg(c.streamed)))
            << ::testing::PrintToString(out.lines);
        EXPECT_FALSE(any_line_holds(out, "warn|"));
        const Read mockup = read_xml(out.path());
        EXPECT_EQ(mockup.keys, c.keys);
        EXPECT_EQ(mockup.entries_attribute, c.n);
        QStringList located;
        for (const Entry& e : mockup.collection) located.append(e.key);
        EXPECT_EQ(located, c.collection);
        EXPECT_EQ(mockup.collection_attribute, c.collection.size());
        // Both cases share one volume, and the second makes links of the same names as the first,
        // such as "Nobody 0 - Nothing 0.mp3", so the first set has to go before the next run.
        jobtest::cleanup(disk.history_dir());
    }
}

TEST(StreamedOnly, AHistoryOfStreamedPlaysNeedsNoFileAtAll) {
    const testsupport::FakeVolume disk;
    QStringList addresses;
    // Sixteen different addresses, so here plays and collection entries are equal in number.
    for (int i = 0; i < 16; ++i) addresses.append(QStringLiteral("beatport://tracks/%1").arg(18339259 + i));
    testsupport::History h = testsupport::history_of(addresses);
    // The common "Real " prefix lets the last loop recognise a surviving tag without knowing which
    // fake name replaced it.
    for (int i = 0; i < 16; ++i) h.collection[i].tags = QStringLiteral("TITLE=\"Real Title %1\" ARTIST=\"Real Artist %1\"").arg(i);
    const QString nml = disk.history(testsupport::STAMPED);
    write_file(nml, h.bytes());

    // No edited names are given, so the names come from the method itself.
    GenerateRequest r;
    r.nml_path = nml;
    r.names.method = NameMethod::txt_default;
    r.mockup.tracks = 16;
    const JobOutput out = jobtest::generate(r);
    ASSERT_FALSE(out.path().isEmpty()) << ::testing::PrintToString(out.lines);
    EXPECT_TRUE(out.logged("ok", "16 streamed track(s) kept their address"));
    EXPECT_TRUE(out.logged("ok", "✓ mockup checked: 16 entries (16 streamed), all playable, no real names"))
        << ::testing::PrintToString(out.lines);
    EXPECT_FALSE(any_line_holds(out, "warn|"));
    const Read mockup = read_xml(out.path());
    EXPECT_EQ(mockup.keys, addresses);
    EXPECT_EQ(mockup.collection_attribute, 16);
    ASSERT_EQ(mockup.collection.size(), 16);
    // Reads the tags directly, independently of the job's own "no real names" line above.
    for (const Entry& e : mockup.collection) EXPECT_FALSE(e.title.startsWith("Real ") || e.artist.startsWith("Real ")) << e.key.toStdString();
    // Nothing was linked anywhere.
    EXPECT_TRUE(QDir(disk.music()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
}
