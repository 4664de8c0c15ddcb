// The real Traktor histories end to end: a music tree built from each collection's LOCATION
// exactly as Traktor wrote it, a mockup at full length and with a cut, read back with an XML
// reader, then the clean-up. The project's own history of streamed and local plays, in
// Traktor's layout, goes the same way. And no real text of the set in any mockup that a local
// method makes, looked for by a search of the test's own.
#include "core/history/time_rewrite.h"
#include "core/jobs/cleanup_job.h"
#include "core/jobs/generate_job.h"
#include "core/jobs/preview_job.h"

#include "core/support/random_source.h"

#include "fake_volume.h"
#include "job_test_util.h"
#include "test_support.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <functional>

using namespace quillory;
using testsupport::read_file;
using testsupport::snapshot;
using testsupport::write_file;

namespace {

struct Play {
    QString type;
    QString key;  // decoded, as the XML reader gives it
};

// What identifies a track, by kind: its credits (ARTIST, REMIXER, PRODUCER and the artist of a
// file named "artist - title"), its titles (TITLE and the title of such a file name), and the
// others (the file name without its ending, the album's TITLE, LABEL, MIX and CATALOG_NO).
struct Identifying {
    QStringList credits{}, titles{}, others{};
};

struct Located {
    QString key;  // VOLUME + DIR + FILE, else WEBADDRESS (a streamed track), decoded
    QString file;
    QString title, artist;
    // What a player shows of the entry besides DIR and VOLUME: every attribute of the ENTRY,
    // ALBUM and INFO elements, and the FILE of its LOCATION.
    QStringList shown;
    Identifying identifying;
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

QStringList values(const QXmlStreamAttributes& attributes) {
    QStringList out;
    for (const QXmlStreamAttribute& a : attributes) out.append(a.value().toString());
    return out;
}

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
            if (entry) r.collection.append(*entry);
            entry = Located{{}, {}, a.value("TITLE").toString(), a.value("ARTIST").toString(), values(a),
                            {.credits = {a.value("ARTIST").toString()}, .titles = {a.value("TITLE").toString()}}};
        }
        if (in_collection && xml.name() == u"LOCATION" && entry) {
            entry->key = a.hasAttribute("WEBADDRESS")
                             ? a.value("WEBADDRESS").toString()
                             : a.value("VOLUME").toString() + a.value("DIR").toString() + a.value("FILE").toString();
            entry->file = a.value("FILE").toString();
            entry->shown.append(entry->file);
            QString bare = entry->file.left(entry->file.lastIndexOf('.'));
            if (bare.endsWith(".stem", Qt::CaseInsensitive)) bare.chop(5);
            entry->identifying.others.append(bare);
            if (const qsizetype dash = bare.indexOf(" - "); dash >= 0) {
                entry->identifying.credits.append(bare.left(dash));
                entry->identifying.titles.append(bare.mid(dash + 3));
            }
        }
        if (in_collection && entry && (xml.name() == u"ALBUM" || xml.name() == u"INFO")) {
            entry->shown += values(a);
            Identifying& id = entry->identifying;
            if (xml.name() == u"ALBUM") id.others.append(a.value("TITLE").toString());
            for (const char* name : {"LABEL", "MIX", "CATALOG_NO"})
                if (xml.name() == u"INFO") id.others.append(a.value(name).toString());
            for (const char* name : {"REMIXER", "PRODUCER"})
                if (xml.name() == u"INFO") id.credits.append(a.value(name).toString());
        }
        if (xml.name() == u"PLAYLIST") {
            in_playlist = true;
            r.entries_attribute = a.value("ENTRIES").toInt();
        }
        if (in_playlist && xml.name() == u"ENTRY") ++r.playlist_entries;
        if (in_playlist && xml.name() == u"PRIMARYKEY")
            r.plays.append({a.value("TYPE").toString(), a.value("KEY").toString()});
    }
    if (entry) r.collection.append(*entry);
    // Entries that name no file are no entries of a played file.
    r.collection.removeIf([](const Located& l) { return l.key.isEmpty(); });
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return r;
}

bool is_address(const QString& key) { return key.contains("://"); }

QString path_of(const QString& root, const QString& key) {
    QStringList pieces = key.split("/:");
    return root + "/" + pieces.join('/');
}

QStringList identifying_texts(const Read& source);
QStringList real_texts_in(const QStringList& real, const QStringList& shown);
QStringList runs(const QString& text);

// The folders of each played file's key that may name it: a link sits beside its real file,
// so these are the real folders. The volume, and the standard folders of a Mac's disk and
// home on the way to the music (with the home folder's own name and a volume's name), name
// nothing.
QStringList folder_texts(const Read& mockup) {
    static const QSet<QString> standard = {"users", "volumes", "music", "itunes", "itunes media", "itunes music",
                                           "media", "documents", "downloads", "desktop", "movies", "library",
                                           "public", "shared", "applications", "mobile documents",
                                           "com apple clouddocs", "dropbox"};
    QStringList folders;
    for (const Play& p : mockup.plays) {
        if (is_address(p.key)) continue;
        QStringList pieces = p.key.split("/:");
        pieces.removeLast();  // the file
        pieces.removeFirst();  // the volume
        while (!pieces.isEmpty()) {
            QString piece = pieces.first();
            if (piece.endsWith(".localized", Qt::CaseInsensitive)) piece.chop(10);
            const QString folded = runs(piece).join(' ');
            if (!standard.contains(folded)) break;
            pieces.removeFirst();
            if ((folded == "users" || folded == "volumes") && !pieces.isEmpty()) pieces.removeFirst();
        }
        folders += pieces;
    }
    return folders;
}

// The self-check's verdict: ok_line exactly when no folder of a played file shows a real
// text of the set, else a warning that names the folder. True when a folder shows one.
bool expect_check_verdict(const jobtest::JobOutput& out, const QString& ok_line, const QStringList& real,
                          const Read& mockup) {
    const bool folders_show = !real_texts_in(real, folder_texts(mockup)).isEmpty();
    EXPECT_EQ(out.logged("ok", ok_line), !folders_show) << ::testing::PrintToString(out.lines);
    EXPECT_EQ(out.logged_start("warn", "⚠ mockup check: the folder of name "), folders_show)
        << ::testing::PrintToString(out.lines);
    return folders_show;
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
    request.names.method = NameMethod::auto_generate;
    request.mockup.tracks = n;
    QStringList names;
    for (int i = 0; i < actual; ++i) names.append(QStringLiteral("Nobody %1 - Nothing %1").arg(i));
    request.edited_names = names;
    const jobtest::JobOutput out = jobtest::generate(request);
    ASSERT_TRUE(std::holds_alternative<MockupWritten>(out.result)) << ::testing::PrintToString(out.lines);
    const QString mockup_path = std::get<MockupWritten>(out.result).path;
    EXPECT_TRUE(out.logged("ok", QStringLiteral("\n✓ Done — %1 tracks").arg(n)));
    int streamed = 0;
    for (int i = 0; i < n; ++i) streamed += is_address(source.plays.at(i % actual).key);
    const QString entries = streamed ? QStringLiteral("%1 entries (%2 streamed)").arg(n).arg(streamed) : QStringLiteral("%1 entries").arg(n);
    const Read mockup = read_xml(read_file(mockup_path));
    expect_check_verdict(out, QStringLiteral("✓ mockup checked: %1, all playable, no real names").arg(entries),
                         identifying_texts(source), mockup);
    // Nothing else warns: every entry plays, and the names and tags show nothing real.
    for (const std::string& l : out.lines)
        if (l.rfind("warn|", 0) == 0) {
            EXPECT_EQ(l.rfind("warn|⚠ mockup check: the folder of name ", 0), 0u) << l;
        }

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

static void check_at_full_length_and_cut(const QString& file) {
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(file.toStdString() + (cut ? " cut to 3" : " full length"));
        check_mockup_of(file, cut);
    }
}

TEST(RealMockups, TheRepositorysStreamedHistoryGoesEndToEndAtFullLengthAndCut) {
    check_at_full_length_and_cut(testsupport::fixture_path("streamed/history_2025y03m14d_23h05m00s.nml"));
}

TEST(RealMockups, EveryRealHistoryGoesEndToEndAtFullLengthAndCut) {
    const QStringList real = real_histories();
    if (real.isEmpty()) GTEST_SKIP() << testsupport::no_real_histories();
    for (const QString& file : real) check_at_full_length_and_cut(file);
}

namespace {

// The test's own folding and whole-word search. A text reads as runs of letters and digits
// after compatibility decomposition and case folding (ß as ss), accents dropped; a real text
// shows when its runs stand one after the other among one shown text's runs.
QStringList runs(const QString& text) {
    QString folded = text.normalized(QString::NormalizationForm_KD).toCaseFolded();
    folded.replace(QChar(0xDF), "ss");
    QStringList out;
    QString run;
    for (const char32_t c : folded.normalized(QString::NormalizationForm_KD).toUcs4()) {
        if (QChar::category(c) == QChar::Mark_NonSpacing) continue;
        if (QChar::isLetterOrNumber(c)) {
            run += QString::fromUcs4(&c, 1);
        } else if (!run.isEmpty()) {
            out.append(run);
            run.clear();
        }
    }
    if (!run.isEmpty()) out.append(run);
    return out;
}

const auto UNICODE_NO_CASE = QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption;

bool holds_one_of(const QString& text, const QSet<QString>& words) {
    const QStringList r = runs(text);
    return std::any_of(r.cbegin(), r.cend(), [&](const QString& w) { return words.contains(w); });
}

// A piece of a credit without the point that "feat." or "vs." leaves before it.
QString piece_of(QString piece) {
    piece = piece.trimmed();
    while (piece.startsWith('.')) piece = piece.mid(1).trimmed();
    return piece;
}

// A credit and each artist it names.
QStringList with_artists(const QString& credit) {
    static const QRegularExpression separator(R"([,&/;+]|\b(?:and|x|feat|ft|featuring|vs|with)\b)", UNICODE_NO_CASE);
    QStringList out{credit};
    for (const QString& piece : credit.split(separator)) out.append(piece_of(piece));
    return out;
}

// A title and the title without its bracketed, dashed or trailing mix and featured artists,
// whose credits go to `credits`.
QStringList with_core(const QString& title, QStringList& credits) {
    static const QSet<QString> mix = {"mix", "mixed", "remix", "rmx", "edit", "version", "dub", "rework",
                                      "bootleg", "instrumental", "remaster", "remastered", "vip", "live"};
    // Closed when the second or the fourth group is there; else the tag's length cut it off.
    static const QRegularExpression bracket(R"(\(([^)]*)(?:(\))|$)|\[([^\]]*)(?:(\])|$))");
    static const QRegularExpression lead_in(R"(^\W*(?:feat|ft|featuring)\b(.*)$)", UNICODE_NO_CASE);
    static const QRegularExpression inline_featuring(R"(^(.*?\w\W+)(?:feat|ft|featuring)\b(.*)$)", UNICODE_NO_CASE);
    QString core;
    qsizetype cursor = 0;
    for (auto it = bracket.globalMatch(title); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString inside = m.captured(1) + m.captured(3);
        core += title.mid(cursor, m.capturedStart() - cursor);
        cursor = m.capturedEnd();
        if (const QRegularExpressionMatch f = lead_in.match(inside); f.hasMatch()) credits += with_artists(piece_of(f.captured(1)));
        else if ((m.hasCaptured(2) || m.hasCaptured(4)) && !holds_one_of(inside, mix)) core += m.captured();
        core += ' ';
    }
    core += title.mid(cursor);
    QStringList dashed = core.split(QRegularExpression(" [-–—] "));
    while (dashed.size() > 1 && holds_one_of(dashed.last(), mix)) dashed.removeLast();
    core = dashed.join(" - ");
    if (const QRegularExpressionMatch f = inline_featuring.match(core); f.hasMatch()) {
        credits += with_artists(piece_of(f.captured(2)));
        core = f.captured(1);
    }
    return {title, core};
}

// Every text that names a played track, by the rules of its kind: credits and their artists
// from 3 letters (and digits), titles and their cores from 4, the others from 5; a letter among
// them, none of the generic ones.
QStringList identifying_texts(const Read& source) {
    static const QSet<QString> generic = {
        "original mix", "extended mix", "radio edit", "radio mix", "club mix", "dub mix", "extended version",
        "original version", "album version", "instrumental", "unknown artist", "unknown album", "unknown title",
        "various artists", "various", "unknown", "remix", "untitled", "intro", "outro", "interlude", "bonus track",
        "not on label", "no label", "white label", "self released", "free download"};
    QSet<QString> played;
    for (const Play& p : source.plays) played.insert(p.key);
    QStringList texts;
    const auto add = [&](const QString& text, qsizetype shortest) {
        const QString folded = runs(text).join(' ');
        const QString letters = QString(folded).remove(' ');
        const bool letter = std::any_of(letters.cbegin(), letters.cend(), [](QChar ch) { return ch.isLetter(); });
        if (letters.toUcs4().size() >= shortest && letter && !generic.contains(folded)) texts.append(text.simplified());
    };
    for (const Located& c : source.collection) {
        if (!played.contains(c.key)) continue;
        QStringList credits = c.identifying.credits;
        for (const QString& title : c.identifying.titles)
            for (const QString& t : with_core(title, credits)) add(t, 4);
        for (const QString& credit : credits)
            for (const QString& artist : with_artists(credit)) add(artist, 3);
        for (const QString& other : c.identifying.others) add(other, 5);
    }
    texts.removeDuplicates();
    return texts;
}

// Each real text that one of the shown texts holds.
QStringList real_texts_in(const QStringList& real, const QStringList& shown) {
    QString words = "\n";
    for (const QString& text : shown) words += ' ' + runs(text).join(' ') + " \n";
    QStringList found;
    for (const QString& text : real)
        if (words.contains(' ' + runs(text).join(' ') + ' ')) found.append(text);
    return found;
}

// A real history on a volume of its own: the music tree from its collection, the history in
// the History folder.
struct RealSet {
    testsupport::FakeVolume disk;
    QString history;
    Read source;

    explicit RealSet(const QString& source_path) {
        const QByteArray bytes = read_file(source_path);
        source = read_xml(bytes);
        for (const Located& c : source.collection) write_file(path_of(disk.volume_root(), c.key), "audio of " + c.file.toUtf8());
        history = disk.history(QFileInfo(source_path).fileName());
        write_file(history, bytes);
    }
};

// What a mockup shows of its plays: the sidecar's names first, then its collection entries'
// texts and the last piece of each play's key.
QStringList shown_texts(const QString& mockup_path) {
    const Read mockup = read_xml(read_file(mockup_path));
    QStringList shown = QString::fromUtf8(read_file(sidecar_path_for(mockup_path))).split('\n');
    for (const Located& c : mockup.collection) shown += c.shown;
    for (const Play& p : mockup.plays) shown.append(p.key.mid(p.key.lastIndexOf("/:") + 2));
    return shown;
}

struct Method {
    NameMethod method;
    const char* what;
};

}  // namespace

// What a new user gets first (the default method without a key falls back to the swap rules),
// and every local method that does not remix the real names: at the history's length, cut to
// three and lengthened to 500, no real text of the set is left in the names and tags of the
// mockup or its sidecar; the self-check says so, unless a real folder shows one.
TEST(RealMockups, NoMockupShowsARealTextOfTheSet) {
    const QStringList files = real_histories();
    if (files.isEmpty()) GTEST_SKIP() << testsupport::no_real_histories();
    QTemporaryDir home;
    testsupport::ScopedEnv home_env("HOME", QFile::encodeName(home.path()));
    testsupport::ScopedEnv no_key("ANTHROPIC_API_KEY", nullptr);
    const QString clean_list = home.filePath("clean.txt");
    QByteArray list;
    for (int i = 1; i <= 40; ++i) list += QStringLiteral("Nobody %1 - Nothing At All %1\n").arg(i).toUtf8();
    write_file(clean_list, list);

    int folders_shown = 0;
    for (const QString& file : files) {
        for (const Method& m : {Method{NameMethod::claude, "claude without a key"}, Method{NameMethod::auto_generate, "auto"},
                                Method{NameMethod::txt_default, "txt_default"}, Method{NameMethod::txt_custom, "clean txt_custom"}}) {
            for (const int length : {0, 3, 500}) {
                RealSet set(file);
                const int n = length == 0 ? int(set.source.plays.size()) : length;
                SCOPED_TRACE(file.toStdString() + ", " + m.what + ", " + std::to_string(n) + " tracks");
                const QStringList real = identifying_texts(set.source);
                ASSERT_FALSE(real.isEmpty());

                GenerateRequest request;
                request.nml_path = set.history;
                request.names.method = m.method;
                request.names.names_file = clean_list;
                request.mockup.tracks = n;
                const jobtest::JobOutput out = jobtest::generate(request);
                ASSERT_TRUE(std::holds_alternative<MockupWritten>(out.result)) << ::testing::PrintToString(out.lines);
                const QString mockup_path = std::get<MockupWritten>(out.result).path;
                folders_shown += expect_check_verdict(
                    out, QStringLiteral("✓ mockup checked: %1 entries, all playable, no real names").arg(n), real,
                    read_xml(read_file(mockup_path)));

                const QStringList shown = shown_texts(mockup_path);
                ASSERT_GE(shown.size(), n);
                EXPECT_EQ(real_texts_in(real, shown), QStringList{});
                QSet<QString> names;
                for (const QString& name : shown.first(n)) names.insert(name);
                // Names repeat only where a longer mockup cycles the history.
                EXPECT_EQ(names.size(), std::min<int>(n, set.source.plays.size()));
            }
        }
    }
    // One real history plays files from a folder named after their artist: the check says so.
    EXPECT_GT(folders_shown, 0);
}

// The remixes reuse the real artists and titles by design: whenever a name shows a real text
// the preview says so before the mockup is made, and the self-check after; when none does,
// neither warns.
TEST(RealMockups, ARemixOfTheRealNamesIsReportedWhereItShowsThem) {
    const QStringList files = real_histories();
    if (files.isEmpty()) GTEST_SKIP() << testsupport::no_real_histories();
    int reported = 0;
    for (const QString& file : files) {
        for (const NameMethod method : {NameMethod::shuffle_mix, NameMethod::word_scramble}) {
            SCOPED_TRACE(file.toStdString() + " " + std::to_string(int(method)));
            RealSet set(file);
            const QStringList real = identifying_texts(set.source);
            rnd::reseed(11);
            const jobtest::JobOutput preview = jobtest::preview({set.history, {method}, 35});
            ASSERT_TRUE(std::holds_alternative<PreviewNames>(preview.result));
            const bool shown_in_preview = !real_texts_in(real, std::get<PreviewNames>(preview.result).names).isEmpty();
            EXPECT_EQ(std::any_of(preview.lines.begin(), preview.lines.end(), [](const std::string& l) {
                          return QString::fromStdString(l).endsWith(" names still show a real artist or title — edit them before generating");
                      }),
                      shown_in_preview)
                << ::testing::PrintToString(preview.lines);

            GenerateRequest request;
            request.nml_path = set.history;
            request.names.method = method;
            request.mockup.tracks = int(set.source.plays.size());
            const jobtest::JobOutput out = jobtest::generate(request);
            ASSERT_TRUE(std::holds_alternative<MockupWritten>(out.result)) << ::testing::PrintToString(out.lines);
            const QString& mockup_path = std::get<MockupWritten>(out.result).path;
            const bool shown_in_mockup = !real_texts_in(real, shown_texts(mockup_path)).isEmpty();
            const bool folders_show = !real_texts_in(real, folder_texts(read_xml(read_file(mockup_path)))).isEmpty();
            EXPECT_EQ(out.logged_start("warn", "⚠ mockup check: name "), shown_in_mockup) << ::testing::PrintToString(out.lines);
            // Folders come after the names, past the five lines shown when names show much.
            if (!shown_in_mockup) {
                EXPECT_EQ(out.logged_start("warn", "⚠ mockup check: the folder of name "), folders_show)
                    << ::testing::PrintToString(out.lines);
            }
            EXPECT_EQ(out.logged_start("ok", "✓ mockup checked: "), !shown_in_mockup && !folders_show)
                << ::testing::PrintToString(out.lines);
            reported += shown_in_preview + shown_in_mockup;
        }
    }
    EXPECT_GT(reported, 0);
}

namespace {

// A file name as a Mac's disk compares it, by the test's own rules: decomposed, case folded,
// "ß" as "ss".
QString folded_as_on_a_mac(const QString& name) {
    return name.normalized(QString::NormalizationForm_D).toCaseFolded().replace(QStringLiteral("\u00DF"), "ss");
}

struct Road {
    const char* what;
    std::function<QStringList(const RealSet&)> names;  // the editor's names
    std::function<int(const RealSet&)> tracks;
};

int history_length(const RealSet& set) { return int(set.source.plays.size()); }

// Checks that play i of the mockup plays what the history played there: through a link, the
// very same file, or a streamed track's own address. The link, when it is one.
std::optional<QFileInfo> own_link(const QString& root, const Play& real, const Play& fake, int i) {
    if (is_address(real.key)) {
        EXPECT_EQ(fake.key, real.key) << i;
        return std::nullopt;
    }
    const QFileInfo link(path_of(root, fake.key));
    if (!link.isSymLink()) {
        ADD_FAILURE() << i << ": no link at " << fake.key.toStdString();
        return std::nullopt;
    }
    EXPECT_EQ(link.canonicalFilePath(), QFileInfo(path_of(root, real.key)).canonicalFilePath()) << i;
    return link;
}

QStringList repeated_names(const RealSet& set, const QStringList& pattern) {
    QStringList names;
    for (int i = 0; i < history_length(set); ++i) names.append(pattern.at(i % pattern.size()));
    return names;
}

}  // namespace

// Every road through the editor ends in a mockup whose every play reaches, through its link,
// the very file that the history played there (or keeps its address), with link names that
// stay apart on a Mac's disk and fit its limits; the self-check agrees. Links are resolved
// here, by the test.
TEST(RealMockups, EveryPlayReachesItsOwnTrackOnEveryRoad) {
    const QStringList files = real_histories();
    if (files.isEmpty()) GTEST_SKIP() << testsupport::no_real_histories();
    const QString nfc = QStringLiteral("Caf\u00E9 - Noir"), nfd = QStringLiteral("Cafe\u0301 - Noir");
    const QString cjk = QString(100, QChar(0x6F22)), emoji = QString::fromUcs4(U"\U0001F3B6").repeated(70);
    const Road roads[] = {
        {"preview 10 names, then generate 35",
         [](const RealSet& set) {
             const jobtest::JobOutput preview = jobtest::preview({set.history, {NameMethod::auto_generate}, 10});
             return std::get<PreviewNames>(preview.result).names;
         },
         [](const RealSet&) { return 35; }},
        {"one name for every track", [](const RealSet& set) { return repeated_names(set, {"Same Fake - Name"}); },
         history_length},
        {"names apart only in case and accent encoding",
         [&](const RealSet& set) {
             return repeated_names(set, {"Deep Sea - Blue Hour", "DEEP SEA - BLUE HOUR", "deep sea - blue hour", nfc, nfd});
         },
         history_length},
        {"long names", [&](const RealSet& set) { return repeated_names(set, {QString(300, 'x'), cjk, emoji}); },
         [](const RealSet& set) { return history_length(set) + 3; }},
    };
    for (const QString& file : files) {
        for (const Road& road : roads) {
            SCOPED_TRACE(file.toStdString() + ": " + road.what);
            RealSet set(file);
            const QString root = set.disk.volume_root();
            GenerateRequest request;
            request.nml_path = set.history;
            request.names.method = NameMethod::auto_generate;
            request.edited_names = road.names(set);
            request.mockup.tracks = road.tracks(set);
            const jobtest::JobOutput out = jobtest::generate(request);
            ASSERT_TRUE(std::holds_alternative<MockupWritten>(out.result)) << ::testing::PrintToString(out.lines);
            const Read mockup = read_xml(read_file(std::get<MockupWritten>(out.result).path));
            ASSERT_EQ(mockup.plays.size(), request.mockup.tracks);

            QHash<QString, QString> on_a_mac;  // folder + folded link name -> the file it reaches
            for (int i = 0; i < request.mockup.tracks; ++i) {
                const std::optional<QFileInfo> own = own_link(root, set.source.plays.at(i % history_length(set)), mockup.plays.at(i), i);
                if (!own) continue;
                const QFileInfo& link = *own;
                const QString reached = link.canonicalFilePath();
                EXPECT_LE(link.fileName().toUtf8().size(), 255) << i;
                EXPECT_LE(link.fileName().size(), 255) << i;
                const QString mac_name = link.path() + "/" + folded_as_on_a_mac(link.fileName());
                if (on_a_mac.contains(mac_name)) {
                    EXPECT_EQ(on_a_mac.value(mac_name), reached) << "one name on a Mac for two files: " << link.fileName().toStdString();
                }
                on_a_mac.insert(mac_name, reached);
            }
            EXPECT_FALSE(out.logged_start("warn", "⚠ mockup check: entry ")) << ::testing::PrintToString(out.lines);
            EXPECT_FALSE(out.logged_start("warn", "⚠ mockup check: name ")) << ::testing::PrintToString(out.lines);
        }
    }
}

// Every path under the folder, each link with its target: what a clean-up must leave as it
// found it.
QStringList tree_of(const QString& root) {
    QStringList paths;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        paths.append(info.filePath().mid(root.size()) + (info.isSymLink() ? " -> " + info.symLinkTarget() : QString()));
    }
    paths.sort();
    return paths;
}

// With the links in a folder of their own and the cover art left out, a mockup of a real
// history names no music folder and no cover: every play still reaches its own file through
// the links folder, and no real text shows in names, tags or the folders of its keys. The
// clean-up then leaves the disk as it was.
TEST(RealMockups, LinksFolderAndNoCoverArtHideFoldersAndCovers) {
    const QStringList files = real_histories();
    if (files.isEmpty()) GTEST_SKIP() << testsupport::no_real_histories();
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        RealSet set(file);
        const QString root = set.disk.volume_root();
        ASSERT_TRUE(QFile::link("/", root + "/Macintosh HD"));  // as a Mac's start-up disk
        const QStringList before = tree_of(set.disk.root());
        const int n = history_length(set);
        GenerateRequest request;
        request.nml_path = set.history;
        request.names.method = NameMethod::auto_generate;
        request.mockup.tracks = n;
        request.mockup.own_links_folder = true;
        request.mockup.no_cover_art = true;
        const jobtest::JobOutput out = jobtest::generate(request);
        ASSERT_TRUE(std::holds_alternative<MockupWritten>(out.result)) << ::testing::PrintToString(out.lines);
        const QString mockup_path = std::get<MockupWritten>(out.result).path;
        const Read mockup = read_xml(read_file(mockup_path));
        ASSERT_EQ(mockup.plays.size(), n);
        for (int i = 0; i < n; ++i) {
            const std::optional<QFileInfo> link = own_link(root, set.source.plays.at(i), mockup.plays.at(i), i);
            if (!link) continue;
            EXPECT_EQ(QFileInfo(link->path()).canonicalFilePath(),
                      QFileInfo(QFileInfo(mockup_path).path() + "/" + QFileInfo(mockup_path).completeBaseName() + ".links").canonicalFilePath());
        }
        const QStringList real = identifying_texts(set.source);
        EXPECT_EQ(real_texts_in(real, folder_texts(mockup)), QStringList{});
        EXPECT_EQ(real_texts_in(real, shown_texts(mockup_path)), QStringList{});
        EXPECT_FALSE(QString::fromUtf8(read_file(mockup_path)).contains("COVERARTID"));
        const int streamed = int(std::count_if(set.source.plays.cbegin(), set.source.plays.cend(),
                                               [](const Play& p) { return is_address(p.key); }));
        const QString entries = streamed ? QStringLiteral("%1 entries (%2 streamed)").arg(n).arg(streamed) : QStringLiteral("%1 entries").arg(n);
        EXPECT_TRUE(out.logged("ok", "✓ mockup checked: " + entries + ", all playable, no real names"))
            << ::testing::PrintToString(out.lines);

        EXPECT_TRUE(std::holds_alternative<CleanupDone>(jobtest::cleanup(set.disk.history_dir()).result));
        EXPECT_EQ(tree_of(set.disk.root()), before);
    }
}

namespace {

// What a player shows of a history, read by the test's own reader: each play with its start,
// deck and duration, and the collection entry that its key names with every attribute of the
// entry and of its children (a child that comes again counted: "CUE_V2#2 START").
struct ShownRow {
    QString key{}, date{}, time{}, deck{}, duration{};
};
struct ShownView {
    QList<ShownRow> rows;
    QHash<QString, QMap<QString, QString>> entries;  // location -> fields of its first entry
    int collection_entries = 0, collection_attribute = -1;
};

ShownView shown_view(const QByteArray& bytes) {
    ShownView view;
    QXmlStreamReader xml(bytes);
    bool in_collection = false, in_playlist = false;
    QMap<QString, QString> fields;
    QString location;
    QHash<QString, int> seen;
    int depth = 0, entry_depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            if (entry_depth == depth) {
                if (!view.entries.contains(location)) view.entries.insert(location, fields);
                entry_depth = 0;
            }
            if (xml.name() == u"COLLECTION") in_collection = false;
            if (xml.name() == u"PLAYLIST") in_playlist = false;
            --depth;
            continue;
        }
        if (!xml.isStartElement()) continue;
        ++depth;
        const QXmlStreamAttributes a = xml.attributes();
        const QString name = xml.name().toString();
        if (name == "COLLECTION") {
            in_collection = true;
            view.collection_attribute = a.value("ENTRIES").toInt();
        } else if (in_collection && name == "ENTRY" && entry_depth == 0) {
            ++view.collection_entries;
            entry_depth = depth;
            fields.clear();
            seen.clear();
            location.clear();
            for (const QXmlStreamAttribute& at : a) fields.insert(at.name().toString(), at.value().toString());
        } else if (entry_depth > 0) {
            const int n = ++seen[name];
            const QString child = n == 1 ? name : name + "#" + QString::number(n);
            for (const QXmlStreamAttribute& at : a) fields.insert(child + " " + at.name().toString(), at.value().toString());
            if (name == "LOCATION" && location.isEmpty())
                location = a.hasAttribute("WEBADDRESS") ? a.value("WEBADDRESS").toString()
                                                        : a.value("VOLUME").toString() + a.value("DIR").toString() + a.value("FILE").toString();
        } else if (name == "PLAYLIST") {
            in_playlist = true;
        } else if (in_playlist && name == "PRIMARYKEY") {
            view.rows.append({a.value("KEY").toString()});
        } else if (in_playlist && name == "EXTENDEDDATA" && !view.rows.isEmpty()) {
            ShownRow& row = view.rows.last();
            row.date = a.value("STARTDATE").toString();
            row.time = a.value("STARTTIME").toString();
            row.deck = a.value("DECK").toString();
            row.duration = a.value("DURATION").toString();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return view;
}

QDate day_of(const QString& packed) {
    const qint64 v = packed.toLongLong();
    return QDate(int(v >> 16), int(v >> 8 & 0xFF), int(v & 0xFF));
}

QString packed(const QDate& day) { return QString::number(qint64(day.year()) * 65536 + day.month() * 256 + day.day()); }

qint64 seconds_of(const ShownRow& row) { return day_of(row.date).toJulianDay() * 86400 + row.time.toLongLong(); }

// Each way in which a mockup row shows otherwise than the source row it stands for: one
// text per disagreement. A player may show the identifying fields otherwise, and not show a
// detail that held a real text.
QStringList disagreements(const QString& root, const ShownView& source, const ShownView& mockup, const QStringList& names,
                          const std::optional<QDate>& date, const QStringList& real) {
    static const QSet<QString> identifying = {"TITLE",        "ARTIST",    "ALBUM TITLE",     "INFO LABEL",   "INFO REMIXER",
                                              "INFO PRODUCER", "INFO MIX", "INFO CATALOG_NO", "INFO COMMENT", "LOCATION FILE"};
    QStringList found;
    const qsizetype actual = source.rows.size();
    if (mockup.rows.size() != names.size()) found.append(QStringLiteral("%1 rows for %2 names").arg(mockup.rows.size()).arg(names.size()));
    if (mockup.collection_attribute != mockup.collection_entries) found.append("collection count");
    const QDate first_day = day_of(source.rows.first().date);
    for (qsizetype i = 0; i < std::min(mockup.rows.size(), names.size()); ++i) {
        const ShownRow& row = mockup.rows.at(i);
        const ShownRow& own = source.rows.at(i % actual);
        const QString at = QStringLiteral("row %1: ").arg(i + 1);
        if (is_address(own.key)) {
            if (row.key != own.key) found.append(at + "address");
        } else if (!QFileInfo(path_of(root, row.key)).isSymLink() ||
                   QFileInfo(path_of(root, row.key)).canonicalFilePath() != QFileInfo(path_of(root, own.key)).canonicalFilePath()) {
            found.append(at + "file");
        }
        if (i < actual) {
            // With a date, each play keeps its distance in days from the first.
            const QString expected_date = date ? packed(date->addDays(first_day.daysTo(day_of(own.date)))) : own.date;
            if (row.date != expected_date || row.time != own.time || row.deck != own.deck || row.duration != own.duration)
                found.append(at + "start, deck or duration");
        } else if (seconds_of(row) <= seconds_of(mockup.rows.at(i - 1))) {
            found.append(at + "starts before the row before it");
        }
        const auto source_entry = source.entries.constFind(own.key);
        if (source_entry == source.entries.cend()) continue;
        const auto entry = mockup.entries.constFind(row.key);
        if (entry == mockup.entries.cend()) {
            found.append(at + "no collection entry");
            continue;
        }
        const qsizetype dash = names.at(i).indexOf(" - ");
        const QString title = dash < 0 ? names.at(i) : names.at(i).mid(dash + 3);
        const QString artist = dash < 0 ? QString() : names.at(i).left(dash);
        if (entry->value("TITLE") != title || entry->value("ARTIST") != artist) found.append(at + "name");
        for (auto f = source_entry->cbegin(); f != source_entry->cend(); ++f) {
            if (identifying.contains(f.key())) continue;
            if (!entry->contains(f.key())) {
                const bool detail = f.key().startsWith("ALBUM ") || f.key().startsWith("INFO ");
                if (!(detail && !real_texts_in(real, {f.value()}).isEmpty())) found.append(at + "no " + f.key());
            } else if (entry->value(f.key()) != f.value()) {
                found.append(at + f.key());
            }
        }
        for (auto f = entry->cbegin(); f != entry->cend(); ++f)
            if (!identifying.contains(f.key()) && !source_entry->contains(f.key())) found.append(at + "added " + f.key());
    }
    return found;
}

}  // namespace

// Every road a new user takes on the real histories (a preview, one name edited, then the
// mockup at the history's length, shorter and longer, with and without a date) ends in a
// mockup that a player reads row by row like its source with the fake names; the self-check
// says "all playable" exactly then.
TEST(RealMockups, EveryRowReadsAsItsSourceRowOnEveryRoad) {
    const QStringList files = real_histories();
    if (files.isEmpty()) GTEST_SKIP() << testsupport::no_real_histories();
    for (const QString& file : files) {
        for (const int extra : {0, -1, 7}) {
            for (const bool dated : {false, true}) {
                RealSet set(file);
                const int actual = int(set.source.plays.size());
                const int n = extra < 0 ? 3 : actual + extra;
                SCOPED_TRACE(file.toStdString() + ", " + std::to_string(n) + " tracks" + (dated ? ", dated" : ""));
                const jobtest::JobOutput preview = jobtest::preview({set.history, {NameMethod::auto_generate}, n});
                ASSERT_TRUE(std::holds_alternative<PreviewNames>(preview.result)) << ::testing::PrintToString(preview.lines);
                QStringList edited = std::get<PreviewNames>(preview.result).names;
                edited[0] = "Edited Artist - Edited Title";

                GenerateRequest request;
                request.nml_path = set.history;
                request.names.method = NameMethod::auto_generate;
                request.edited_names = edited;
                request.mockup.tracks = n;
                if (dated) request.mockup.date = MockupDate{"2023", "12", "31"};
                const jobtest::JobOutput out = jobtest::generate(request);
                ASSERT_TRUE(std::holds_alternative<MockupWritten>(out.result)) << ::testing::PrintToString(out.lines);
                const QString mockup_path = std::get<MockupWritten>(out.result).path;
                const QStringList names = QString::fromUtf8(read_file(sidecar_path_for(mockup_path))).split('\n');
                EXPECT_EQ(names.first(), "Edited Artist - Edited Title");

                const QStringList real = identifying_texts(set.source);
                const QStringList found =
                    disagreements(set.disk.volume_root(), shown_view(read_file(set.history)), shown_view(read_file(mockup_path)), names,
                                  dated ? std::optional<QDate>(QDate(2023, 12, 31)) : std::nullopt, real);
                EXPECT_EQ(found, QStringList{});
                const bool folders_show = !real_texts_in(real, folder_texts(read_xml(read_file(mockup_path)))).isEmpty();
                EXPECT_EQ(out.logged_start("ok", "✓ mockup checked: "), found.isEmpty() && !folders_show)
                    << ::testing::PrintToString(out.lines);
            }
        }
    }
}
