// The record of a mockup's links as other tools and a clean-up read it, and the files that a
// mockup is written with.
#include "core/jobs/link_record.h"

#include "core/failure.h"
#include "core/jobs/history_folder.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillory;
using testsupport::write_file;

namespace {

// Checks the writer and the parser against each other, then feeds the parser hand-written JSON,
// because a fault that both sides shared would pass a round trip unseen.
TEST(LinkRecord, ReadsBackWhatItWrote) {
    // The paths hold what JSON must escape (double quotes, a backslash) and what it may carry raw
    // (accented letters, an emoji), so damage to any of them breaks the comparison below.
    const LinkRecord record{"history_2024y05m17d_22h10m03s.nml",
                            {{"/Volumes/Vol/Music/Björk \"Live\" - Ünïcödé 🎧.mp3", "/Volumes/Vol/Music/b\\c.mp3"},
                             {"/Volumes/Vol/Music/Two.flac", "/Volumes/Vol/Music/two.FLAC"}}};
    const QString text = link_record_text(record);
    EXPECT_TRUE(text.contains("\"link\": \"/Volumes/Vol/Music/Björk \\\"Live\\\" - Ünïcödé 🎧.mp3\"")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("}\n"));
    EXPECT_EQ(parse_link_record(text), record);
    // A record with no links is still a valid record: the empty list is read back as empty, not
    // refused.
    EXPECT_EQ(parse_link_record(link_record_text({"h.nml", {}})), (LinkRecord{"h.nml", {}}));
    // Members in another order, and members it does not know, are fine.
    EXPECT_EQ(parse_link_record(R"({"links": [{"target": "/m/a.mp3", "link": "/m/A.mp3", "made": true}], "history": "h.nml", "v": 2})"),
              (LinkRecord{"h.nml", {{"/m/A.mp3", "/m/a.mp3"}}}));
    // A run in progress says so; a record written before that member is complete.
    const LinkRecord in_progress{"h.nml", {{"/m/A.mp3", "/m/a.mp3"}}, false};
    EXPECT_TRUE(link_record_text(in_progress).contains("\"complete\": false"));
    EXPECT_EQ(parse_link_record(link_record_text(in_progress)), in_progress);
    EXPECT_TRUE(parse_link_record(R"({"history": "h.nml", "links": []})").complete);
}

// Anything else is no record: a clean-up must not follow a path it cannot trust.
TEST(LinkRecord, RefusesWhatIsNoRecord) {
    // Each reason is only the start of the expected message. The last three cases show that a path
    // must be absolute and already in its plain form: "A.mp3" is relative, "/m/../etc/A.mp3"
    // climbs out of a folder and "/m//a.mp3" has a doubled slash, and all three get the same
    // reason.
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "not a link record: "},
        {"{\"history\": \"h.nml\", \"links\": [", "not a link record: "},
        {"[]", "not a link record: no JSON object"},
        {R"({"links": []})", "not a link record: \"history\" is missing or no text"},
        {R"({"history": 3, "links": []})", "not a link record: \"history\" is missing or no text"},
        {R"({"history": "h.nml"})", "not a link record: \"links\" is no list"},
        {R"({"history": "h.nml", "complete": "yes", "links": []})", "not a link record: \"complete\" is no true or false"},
        {R"({"history": "h.nml", "links": {}})", "not a link record: \"links\" is no list"},
        {R"({"history": "h.nml", "links": ["/m/A.mp3"]})", "not a link record: a link is no JSON object"},
        {R"({"history": "h.nml", "links": [{"link": "/m/A.mp3"}]})", "not a link record: \"target\" is missing or no text"},
        {R"({"history": "h.nml", "links": [{"link": "A.mp3", "target": "/m/a.mp3"}]})",
         "not a link record: \"A.mp3\" is no absolute path"},
        {R"({"history": "h.nml", "links": [{"link": "/m/../etc/A.mp3", "target": "/m/a.mp3"}]})",
         "not a link record: \"/m/../etc/A.mp3\" is no absolute path"},
        {R"({"history": "h.nml", "links": [{"link": "/m/A.mp3", "target": "/m//a.mp3"}]})",
         "not a link record: \"/m//a.mp3\" is no absolute path"},
    };
    for (const auto& c : cases) {
        // The exception is caught by hand because its text matters as well as its type;
        // ADD_FAILURE is reached only when the parser returned normally.
        try {
            parse_link_record(QString::fromUtf8(c.text));
            ADD_FAILURE() << "taken as a record: " << c.text;
        } catch (const Failure& e) {
            // Comparing only the start leaves room for the details that follow the prefix in the
            // first two cases, the empty and the cut-off text.
            EXPECT_TRUE(e.description().startsWith(QString::fromUtf8(c.reason))) << c.text << " -> " << e.what();
        }
    }
}

TEST(LinkRecord, AFileThatIsNoRecordIsNamed) {
    QTemporaryDir dir;
    const QString path = dir.filePath("mockup_x.links.json");
    // A lone brace is unfinished JSON, so the file opens and reads well and only the parsing
    // fails.
    write_file(path, "{");
    try {
        read_link_record(path);
        ADD_FAILURE() << "taken as a record";
    } catch (const Failure& e) {
        // The path comes before the parser's own reason, so a message about one of many records
        // tells which file it means.
        EXPECT_TRUE(e.description().startsWith(path + ": not a link record: ")) << e.what();
    }
    // A missing file throws too; it is not taken for a record without links.
    EXPECT_THROW(read_link_record(dir.filePath("absent.links.json")), Failure);
}

// A link is the one recorded while it is a link to the recorded target (as stored, or relative
// to its folder); a file, another target or nothing at all is not.
TEST(LinkRecord, StillRecordedOnlyWhileTheLinkLeadsWhereItDid) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.mp3"), b = dir.filePath("b.mp3");
    write_file(a, "audio");
    write_file(b, "audio");
    // QFile::link takes the target first and the new link second, while the pairs given to
    // still_recorded below name the link first.
    ASSERT_TRUE(QFile::link(a, dir.filePath("Absolute.mp3")));
    // The stored target is just "a.mp3", which must be resolved against the link's folder, not the
    // working directory, to equal the full path in a.
    ASSERT_TRUE(QFile::link("a.mp3", dir.filePath("Bare.mp3")));
    // Nothing ever creates gone.mp3. The link still counts as recorded, since the check asks where
    // it leads and not whether the target exists.
    ASSERT_TRUE(QFile::link(dir.filePath("gone.mp3"), dir.filePath("Dangling.mp3")));
    ASSERT_TRUE(QFile::link(b, dir.filePath("Other.mp3")));
    write_file(dir.filePath("File.mp3"), "the user's");
    EXPECT_TRUE(still_recorded({dir.filePath("Absolute.mp3"), a}));
    EXPECT_TRUE(still_recorded({dir.filePath("Bare.mp3"), a}));
    EXPECT_TRUE(still_recorded({dir.filePath("Dangling.mp3"), dir.filePath("gone.mp3")}));
    // Files a and b have the same content, so this fails only because the paths differ: contents
    // play no part.
    EXPECT_FALSE(still_recorded({dir.filePath("Other.mp3"), a}));
    EXPECT_FALSE(still_recorded({dir.filePath("File.mp3"), a}));
    EXPECT_FALSE(still_recorded({dir.filePath("Missing.mp3"), a}));
}

TEST(HistoryFolder, AMockupsFilesShareItsStem) {
    // The ending .nml goes in either case and only once: "/h/mockup_x.nml.nml" has the stem
    // "/h/mockup_x.nml", and its sidecar is "/h/mockup_x.nml.fakenames.txt". A path without the
    // ending is its own stem.
    const struct {
        QString path, sidecar, record, stem;
    } cases[] = {
        {"/h/mockup_x.nml", "/h/mockup_x.fakenames.txt", "/h/mockup_x.links.json", "/h/mockup_x"},
        {"/h/mockup_x.NML", "/h/mockup_x.fakenames.txt", "/h/mockup_x.links.json", "/h/mockup_x"},
        {"/h/mockup_x.nml.nml", "/h/mockup_x.nml.fakenames.txt", "/h/mockup_x.nml.links.json", "/h/mockup_x.nml"},
        {"/h/mockup_x", "/h/mockup_x.fakenames.txt", "/h/mockup_x.links.json", "/h/mockup_x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sidecar_path_for(c.path), c.sidecar) << c.path.toStdString();
        EXPECT_EQ(link_record_path_for(c.path), c.record) << c.path.toStdString();
        // The way back must agree: the mockup, its sidecar and its record each lead to the same
        // stem, which is what ties the three together.
        for (const QString& file : {c.path, c.sidecar, c.record}) EXPECT_EQ(mockup_stem_of(file), c.stem) << file.toStdString();
    }

    // A write that a kill cut short belongs to the file it was on its way to.
    EXPECT_EQ(mockup_stem_of("/h/mockup_x.links.json.quillory-k3j2"), "/h/mockup_x");

    QTemporaryDir dir;
    // The prefix "mockup_" is matched by case, so Mockup_c.nml is left out, but the ending is not,
    // so mockup_b.NML counts. An unfinished write is listed only if the name before ".quillory-"
    // is a mockup's file: mockup_a.nml.quillory-x1 is, mockup_d.txt.quillory-x2 is not.
    for (const char* name : {"mockup_a.nml", "mockup_b.NML", "mockup_a.fakenames.txt", "mockup_a.links.json",
                             "set.fakenames.txt", "Mockup_c.nml", "history_a.nml", "mockup_d.txt",
                             "mockup_a.nml.quillory-x1", "mockup_d.txt.quillory-x2"})
        write_file(dir.filePath(name), "x");
    // A folder with a fitting name must not be listed as a mockup either.
    QDir().mkpath(dir.filePath("mockup_folder.nml"));
    // A link is never a mockup's file, whatever it is named.
    QFile::link(dir.filePath("history_a.nml"), dir.filePath("mockup_link.nml"));
    HistoryFolderFiles files = history_folder_files(dir.path());
    // Sorted here so that the test does not depend on the order of the listing; the other lists
    // hold one path each.
    files.mockups.sort();
    EXPECT_EQ(files.mockups, (QStringList{dir.filePath("mockup_a.nml"), dir.filePath("mockup_b.NML")}));
    EXPECT_EQ(files.sidecars, QStringList{dir.filePath("mockup_a.fakenames.txt")});
    EXPECT_EQ(files.records, QStringList{dir.filePath("mockup_a.links.json")});
    EXPECT_EQ(files.unfinished, QStringList{dir.filePath("mockup_a.nml.quillory-x1")});
}

}  // namespace
