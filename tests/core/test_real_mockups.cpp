// The real Traktor histories end to end: a music tree built from each collection's LOCATION
// exactly as Traktor wrote it, a mockup at full length and with a cut, read back with an XML
// reader, then the clean-up. The project's own history of streamed and local plays, in
// Traktor's layout, goes the same way.
#include "core/jobs/cleanup_job.h"
#include "core/jobs/generate_job.h"

#include "fake_volume.h"
#include "job_test_util.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace quillory;
using testsupport::read_file;
using testsupport::snapshot;
using testsupport::write_file;

namespace {

struct Play {
    QString type;
    QString key;  // decoded, as the XML reader gives it
};

struct Located {
    QString key;  // VOLUME + DIR + FILE, else WEBADDRESS (a streamed track), decoded
    QString file;
    QString title, artist;
};

// What an XML reader sees in a history or a mockup.
struct Read {
    QList<Play> plays;           // of the history playlist
    int playlist_entries = 0;    // ENTRY elements of the history playlist
    int entries_attribute = -1;  // its ENTRIES
    QList<Located> collection;
    int collection_entries = 0;     // ENTRY elements of the collection
    int collection_attribute = -1;  // its ENTRIES
    QStringList file_values;        // every FILE attribute
};

Read read_xml(const QByteArray& bytes) {
    Read r;
    QXmlStreamReader xml(bytes);
    bool in_collection = false, in_playlist = false;
    std::optional<Located> entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"PLAYLIST") in_playlist = false;
        if (xml.isEndElement() && xml.name() == u"COLLECTION") in_collection = false;
        if (!xml.isStartElement()) continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (a.hasAttribute("FILE")) r.file_values.append(a.value("FILE").toString());
        if (xml.name() == u"COLLECTION") {
            in_collection = true;
            r.collection_attribute = a.value("ENTRIES").toInt();
        }
        if (in_collection && xml.name() == u"ENTRY") {
            ++r.collection_entries;
            entry = Located{{}, {}, a.value("TITLE").toString(), a.value("ARTIST").toString()};
        }
        if (in_collection && xml.name() == u"LOCATION" && entry) {
            entry->key = a.hasAttribute("WEBADDRESS")
                             ? a.value("WEBADDRESS").toString()
                             : a.value("VOLUME").toString() + a.value("DIR").toString() + a.value("FILE").toString();
            entry->file = a.value("FILE").toString();
            r.collection.append(*entry);
            entry.reset();
        }
        if (xml.name() == u"PLAYLIST") {
            in_playlist = true;
            r.entries_attribute = a.value("ENTRIES").toInt();
        }
        if (in_playlist && xml.name() == u"ENTRY") ++r.playlist_entries;
        if (in_playlist && xml.name() == u"PRIMARYKEY")
            r.plays.append({a.value("TYPE").toString(), a.value("KEY").toString()});
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return r;
}

bool is_address(const QString& key) { return key.contains("://"); }

QString path_of(const QString& root, const QString& key) {
    QStringList pieces = key.split("/:");
    return root + "/" + pieces.join('/');
}

// The real Traktor histories beside the repository; none when they are absent.
QStringList real_histories() {
    const QString dir = testsupport::shared_fixture_dir("traktor");
    QStringList files;
    if (!dir.isEmpty())
        for (const QString& name : QDir(dir).entryList({"*.nml"}, QDir::Files, QDir::Name)) files.append(dir + "/" + name);
    return files;
}

// The whole history, or only its first three plays.
void check_mockup_of(const QString& source_path, bool cut) {
    const testsupport::FakeVolume disk;
    const QString root = disk.volume_root();
    const QByteArray source_bytes = read_file(source_path);
    const Read source = read_xml(source_bytes);
    ASSERT_FALSE(source.plays.isEmpty());

    // The music tree, one audio file per collection entry, folders as Traktor wrote them.
    for (const Located& c : source.collection)
        if (!is_address(c.key)) write_file(path_of(root, c.key), "audio of " + c.file.toUtf8());
    const QString history = disk.history(QFileInfo(source_path).fileName());
    write_file(history, source_bytes);
    const QMap<QString, QString> before = snapshot(disk.root());

    const int actual = int(source.plays.size());
    const int n = cut ? 3 : actual;
    GenerateRequest request;
    request.nml_path = history;
    request.method = NameMethod::auto_generate;
    request.n_tracks = n;
    QStringList names;
    for (int i = 0; i < actual; ++i) names.append(QStringLiteral("Nobody %1 - Nothing %1").arg(i));
    request.editor_names = names;
    const jobtest::JobOutput out = jobtest::generate(request);
    ASSERT_TRUE(std::holds_alternative<QString>(out.result)) << ::testing::PrintToString(out.lines);
    const QString mockup_path = std::get<QString>(out.result);
    EXPECT_TRUE(out.logged("ok", QStringLiteral("\n✓ Done — %1 tracks").arg(n)));
    int streamed = 0;
    for (int i = 0; i < n; ++i) streamed += is_address(source.plays.at(i % actual).key);
    const QString entries = streamed ? QStringLiteral("%1 entries (%2 streamed)").arg(n).arg(streamed) : QStringLiteral("%1 entries").arg(n);
    EXPECT_TRUE(out.logged("ok", QStringLiteral("✓ mockup checked: %1, all playable, no real names").arg(entries)))
        << ::testing::PrintToString(out.lines);
    for (const std::string& l : out.lines) EXPECT_NE(l.rfind("warn|", 0), 0u) << l;

    const Read mockup = read_xml(read_file(mockup_path));
    ASSERT_EQ(mockup.plays.size(), n);
    EXPECT_EQ(mockup.playlist_entries, n);
    EXPECT_EQ(mockup.entries_attribute, n);

    // Every real name of the history, played or cut away.
    QSet<QString> real_files;
    QSet<std::pair<QString, QString>> real_pairs;
    QHash<QString, Located> by_key;
    for (const Located& c : source.collection) {
        by_key.insert(c.key, c);
        if (!is_address(c.key)) real_files.insert(c.file);
        real_pairs.insert({c.title, c.artist});
    }
    for (const Play& p : source.plays)
        if (!is_address(p.key)) real_files.insert(p.key.mid(p.key.lastIndexOf("/:") + 2));
    QSet<QString> links;
    for (int i = 0; i < n; ++i) {
        const Play& real = source.plays.at(i);
        const Play& fake = mockup.plays.at(i);
        EXPECT_EQ(fake.type, real.type) << i;
        ASSERT_TRUE(by_key.contains(real.key));
        if (is_address(real.key)) {  // the service plays the address: kept, nothing linked
            EXPECT_EQ(fake.key, real.key) << i;
            continue;
        }
        const QFileInfo link(path_of(root, fake.key));
        ASSERT_TRUE(link.isSymLink()) << fake.key.toStdString();
        EXPECT_EQ(link.symLinkTarget(), path_of(root, real.key)) << i;
        EXPECT_EQ(link.dir().path(), QFileInfo(path_of(root, real.key)).dir().path());
        if (real.key.endsWith(".stem.mp4")) { EXPECT_TRUE(fake.key.endsWith(".stem.mp4")) << fake.key.toStdString(); }
        links.insert(link.filePath());
    }
    for (const Play& p : mockup.plays)
        if (!is_address(p.key)) { EXPECT_FALSE(real_files.contains(p.key.mid(p.key.lastIndexOf("/:") + 2))); }
    for (const QString& f : mockup.file_values) EXPECT_FALSE(real_files.contains(f)) << f.toStdString();
    for (const Located& c : mockup.collection)
        EXPECT_FALSE(real_pairs.contains({c.title, c.artist})) << c.artist.toStdString() << " - " << c.title.toStdString();
    // The collection holds the files the mockup plays, and counts them.
    QSet<QString> played;
    for (const Play& p : mockup.plays) played.insert(p.key);
    for (const Located& c : mockup.collection) EXPECT_TRUE(played.contains(c.key)) << c.key.toStdString();
    // A player finds each file through the collection entry that its key names: the first play
    // of every listed file must still lead there (later plays of it are links of their own).
    QSet<QString> located, first_plays;
    for (const Located& c : mockup.collection) located.insert(c.key);
    for (int i = 0; i < n && i < actual; ++i)
        if (!first_plays.contains(source.plays.at(i).key)) {
            first_plays.insert(source.plays.at(i).key);
            EXPECT_TRUE(located.contains(mockup.plays.at(i).key)) << i << ": " << mockup.plays.at(i).key.toStdString();
        }
    EXPECT_EQ(mockup.collection_attribute, mockup.collection_entries);
    // The collection entry of a renamed file carries the fake name's tags.
    for (const Located& c : mockup.collection)
        if (c.file.startsWith("Nobody ")) { EXPECT_TRUE(c.file.startsWith(c.artist + " - " + c.title + ".")) << c.file.toStdString() << " / " << c.artist.toStdString() << " - " << c.title.toStdString(); }

    // The clean-up takes every link made and changes nothing else.
    const jobtest::JobOutput cleaned = jobtest::cleanup(disk.history_dir());
    EXPECT_TRUE(std::holds_alternative<CleanupDone>(cleaned.result));
    EXPECT_EQ(snapshot(disk.root()), before);
    for (const QString& link : links) EXPECT_FALSE(QFileInfo(link).isSymLink());
}

}  // namespace

TEST(RealMockups, EveryHistoryGoesEndToEndAtFullLengthAndCut) {
    const QStringList real = real_histories();
    for (const QString& file : QStringList{testsupport::fixture_path("streamed/history_2025y03m14d_23h05m00s.nml")} + real) {
        for (const bool cut : {false, true}) {
            SCOPED_TRACE(file.toStdString() + (cut ? " cut to 3" : " full length"));
            check_mockup_of(file, cut);
        }
    }
    if (real.isEmpty()) GTEST_SKIP() << "no real Traktor histories";
}
