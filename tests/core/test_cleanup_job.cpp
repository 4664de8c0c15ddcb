// The clean-up removes what mockups made and nothing else: the links their records list (for
// mockups written before records, the links named after their names), their own files, and
// never a link of the user's, another folder's mockup's, or one a remaining mockup still uses.
#include "core/jobs/cleanup_job.h"

#include "core/history/time_rewrite.h"
#include "core/jobs/generate_job.h"
#include "core/jobs/link_record.h"
#include "core/text/utf8_file.h"

#include "fake_volume.h"
#include "history_builder.h"
#include "job_test_util.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <unistd.h>

using namespace quillory;
using jobtest::JobOutput;
using jobtest::line;
using testsupport::FakeVolume;
using testsupport::numbered_files;
using testsupport::read_file;
using testsupport::STAMPED;
using testsupport::write_file;

namespace {

const QString MOCKUP = "mockup_" + STAMPED;
const QString OTHER = "history_2024y06m01d_20h00m00s.nml";  // another history of the same folder
const QString USERS_TRACK = "New Order - Blue Monday '88.mp3";
const QString USERS_LINK = "My Own Edit (user link).mp3";

class Cleanup : public ::testing::Test {
protected:
    FakeVolume disk;

    // A link of the user's, of the very shape the tool's links have: a file of its own folder.
    void SetUp() override {
        disk.add_audio(numbered_files(3) + QStringList{USERS_TRACK});
        ASSERT_TRUE(QFile::link(disk.music(USERS_TRACK), disk.music(USERS_LINK)));
    }

    // A mockup written by the generation with these names, one per file; its path.
    QString generate(const QString& nml, const QStringList& names, CleanFirst clean_first = CleanFirst::none,
                     bool own_links_folder = false) {
        GenerateRequest r;
        r.nml_path = nml;
        r.names.method = NameMethod::auto_generate;
        r.edited_names = names;
        r.mockup.tracks = static_cast<int>(names.size());
        r.mockup.clean_first = clean_first;
        r.mockup.own_links_folder = own_links_folder;
        const JobOutput out = jobtest::generate(r);
        EXPECT_FALSE(out.path().isEmpty()) << ::testing::PrintToString(out.lines);
        return out.path();
    }
    QString history(const QString& name, int tracks = 2) const { return disk.write_history(numbered_files(tracks), name); }

    static bool is_link(const QString& path) { return QFileInfo(path).isSymLink(); }
    // Whether every link of the mockup's record is still there, leading to its file.
    static bool plays(const QString& mockup) {
        const LinkRecord record = read_link_record(link_record_path_for(mockup));
        if (record.links.isEmpty()) return false;
        for (const RecordedLink& link : record.links)
            if (!still_recorded(link) || !QFileInfo(link.link).isFile()) return false;
        return true;
    }
    void expect_users_link_kept() const {
        EXPECT_EQ(QFileInfo(disk.music(USERS_LINK)).symLinkTarget(), disk.music(USERS_TRACK));
        EXPECT_EQ(read_file(disk.music(USERS_TRACK)), "audio of " + USERS_TRACK.toUtf8());
    }
    QStringList history_files() const { return QDir(disk.history_dir()).entryList(QDir::Files, QDir::Name); }

    static std::vector<std::string> logged_by(const std::function<void(const LogFn&)>& run) {
        std::vector<std::string> lines;
        run([&lines](const QString& message, LogTag tag) { lines.push_back(line(log_tag_text(tag), message)); });
        return lines;
    }
};

bool is_cleanup_ok(const JobResult& r) { return std::holds_alternative<CleanupDone>(r); }

TEST_F(Cleanup, RemovesTheRecordedLinksAndTheMockupsFilesOnly) {
    ASSERT_TRUE(QFile::link("Artist 1 - Title 1.mp3", disk.music("Mine.mp3")));  // the user's, a bare name
    const QString mockup = generate(history(STAMPED), {"Fake One", "Fake Two"});
    ASSERT_EQ(history_files(), (QStringList{STAMPED, "mockup_history_2024y05m17d_22h10m03s.fakenames.txt",
                                            "mockup_history_2024y05m17d_22h10m03s.links.json", MOCKUP}));

    EXPECT_EQ(plan_cleanup(disk.history_dir(), std::nullopt),
              (CleanupPlan{disk.history_dir(), {{MOCKUP}, 2, 0, 2}, std::nullopt}));
    const JobOutput out = jobtest::cleanup(disk.history_dir());
    EXPECT_EQ(out.lines, (std::vector<std::string>{
                             line("normal", "1 mockup(s) go, with the files written beside them:"),
                             line("normal", "  " + MOCKUP),
                             line("normal", "2 link(s) they made go"),
                             line("normal", "2 link(s) of yours in those music folders stay"),
                             line("section", "\nremoving 2 symlink(s)..."),
                             line("ok", "  ✓ Fake One.mp3"),
                             line("ok", "  ✓ Fake Two.mp3"),
                             line("section", "\nremoving 3 mockup file(s)..."),
                             line("ok", "  ✓ " + MOCKUP),
                             line("ok", "  ✓ mockup_history_2024y05m17d_22h10m03s.fakenames.txt"),
                             line("ok", "  ✓ mockup_history_2024y05m17d_22h10m03s.links.json"),
                             line("ok", "\ndone — 2 symlink(s) removed, 3 file(s) deleted."),
                         }));
    EXPECT_TRUE(is_cleanup_ok(out.result));
    EXPECT_FALSE(is_link(disk.music("Fake One.mp3")) || is_link(disk.music("Fake Two.mp3")));
    expect_users_link_kept();
    EXPECT_TRUE(is_link(disk.music("Mine.mp3")));
    EXPECT_EQ(history_files(), QStringList{STAMPED});
    for (const QString& file : numbered_files(3)) EXPECT_EQ(read_file(disk.music(file)), "audio of " + file.toUtf8());
    EXPECT_FALSE(QFileInfo::exists(mockup));
}

// What the user did to a recorded link since makes it theirs: pointed elsewhere, replaced by a
// file, or changed between the question and the removal.
TEST_F(Cleanup, ALinkTheUserChangedIsNotFollowed) {
    const QString mockup = generate(history(STAMPED, 3), {"X", "Y", "Z"});
    ASSERT_TRUE(QFile::remove(disk.music("X.mp3")));
    ASSERT_TRUE(QFile::link(disk.music(USERS_TRACK), disk.music("X.mp3")));
    ASSERT_TRUE(QFile::remove(disk.music("Y.mp3")));
    write_file(disk.music("Y.mp3"), "the user's own file");

    const CleanupWork work = cleanup_work(disk.history_dir(), std::nullopt);
    ASSERT_EQ(work.mockups.size(), 1);
    EXPECT_EQ(work.mockups[0].links, (QList<RecordedLink>{{disk.music("Z.mp3"), disk.music("Artist 3 - Title 3.mp3")}}));
    EXPECT_EQ(work.user_links, 2);  // X now, and the one the user had

    // Z changes after the question: it stays, and its mockup still goes.
    ASSERT_TRUE(QFile::remove(disk.music("Z.mp3")));
    ASSERT_TRUE(QFile::link(disk.music(USERS_TRACK), disk.music("Z.mp3")));
    const auto lines = logged_by([&](const LogFn& log) { clean_up(work, log); });
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 6),
              (std::vector<std::string>{line("section", "\nremoving 1 symlink(s)..."),
                                        line("normal", "  – Z.mp3: no longer the link the mockup made — kept")}));
    EXPECT_EQ(lines.back(), line("ok", "\ndone — 0 symlink(s) removed, 3 file(s) deleted."));
    EXPECT_EQ(QFileInfo(disk.music("X.mp3")).symLinkTarget(), disk.music(USERS_TRACK));
    EXPECT_EQ(QFileInfo(disk.music("Z.mp3")).symLinkTarget(), disk.music(USERS_TRACK));
    EXPECT_EQ(read_file(disk.music("Y.mp3")), "the user's own file");
    EXPECT_FALSE(QFileInfo::exists(mockup));
}

// A mockup written before records: its links are those of the old shape (a file of their own
// folder) in the folders its plays name, whose name without extension is one of its names.
TEST_F(Cleanup, AMockupWithoutARecordIsKnownByItsNames) {
    disk.add_audio({"a.flac", "Sub/s.mp3"});
    const QString mockup = disk.history("mockup_history_old.nml");
    write_file(mockup, testsupport::history_of_files({"Fake One.mp3", "AC-DC - Back.flac", "Fake Gone.mp3",
                                                      "Elsewhere One.mp3"}).bytes());
    write_file(sidecar_path_for(mockup), "Fake One\nAC/DC - Back\nFake Gone\nElsewhere One");
    ASSERT_TRUE(QFile::link(disk.music("Artist 1 - Title 1.mp3"), disk.music("Fake One.mp3")));
    ASSERT_TRUE(QFile::link("a.flac", disk.music("AC-DC - Back.flac")));                   // a bare name, a safe name
    ASSERT_TRUE(QFile::link(disk.music("gone.mp3"), disk.music("Fake Gone.mp3")));          // its file since gone
    ASSERT_TRUE(QFile::link(disk.path("Elsewhere/x.mp3"), disk.music("Elsewhere One.mp3")));  // another folder: not ours
    ASSERT_TRUE(QFile::link(disk.music("Sub/s.mp3"), disk.music("Sub/Fake One.mp3")));     // a folder it does not play

    const JobOutput out = jobtest::cleanup(disk.history_dir());
    EXPECT_TRUE(out.logged("normal", "3 link(s) they made go")) << ::testing::PrintToString(out.lines);
    EXPECT_TRUE(out.logged("normal", "2 link(s) of yours in those music folders stay"));
    EXPECT_TRUE(out.logged("ok", "\ndone — 3 symlink(s) removed, 2 file(s) deleted."));
    for (const char* gone : {"Fake One.mp3", "AC-DC - Back.flac", "Fake Gone.mp3"}) EXPECT_FALSE(is_link(disk.music(gone))) << gone;
    EXPECT_TRUE(is_link(disk.music("Elsewhere One.mp3")));
    EXPECT_TRUE(is_link(disk.music("Sub/Fake One.mp3")));
    expect_users_link_kept();
    EXPECT_TRUE(history_files().isEmpty());
}

// Two history folders whose histories play from one music folder (two Traktor versions, or a
// copy): each mockup gets links of its own, so cleaning one keeps the other playable.
TEST_F(Cleanup, TwoHistoryFoldersSharingAMusicFolderKeepEachOthersLinks) {
    const QString here = generate(history(STAMPED), {"Same One", "Same Two"});
    const QString copy = disk.add_file("Other History/" + STAMPED, read_file(disk.history(STAMPED)));
    const QString there = generate(copy, {"Same One", "Same Two"});
    EXPECT_EQ(QFileInfo(disk.music("Same One (2).mp3")).symLinkTarget(), disk.music("Artist 1 - Title 1.mp3"));

    ASSERT_TRUE(std::holds_alternative<CleanupDone>(jobtest::cleanup(QFileInfo(copy).path()).result));
    EXPECT_TRUE(plays(here));
    EXPECT_FALSE(is_link(disk.music("Same One (2).mp3")));

    const QString again = generate(copy, {"Same One", "Same Two"});
    ASSERT_TRUE(std::holds_alternative<CleanupDone>(jobtest::cleanup(disk.history_dir()).result));
    EXPECT_TRUE(plays(again));
    EXPECT_FALSE(QFileInfo::exists(here));
    EXPECT_FALSE(is_link(disk.music("Same One.mp3")));
    expect_users_link_kept();
}

// Mockups of one folder may share a link (the same name for the same file): it stays while a
// remaining mockup lists it. Before a generation only the history's own mockups go.
TEST_F(Cleanup, ALinkStaysWhileARemainingMockupListsIt) {
    const QString first = generate(history(STAMPED), {"Shared One", "Shared Two"});
    const QString second = generate(history(OTHER, 3), {"Shared One", "Shared Two", "Own Three"});
    ASSERT_FALSE(is_link(disk.music("Shared One (2).mp3")));  // the folder's own record let it use them

    EXPECT_EQ(plan_cleanup(disk.history_dir(), OTHER),
              (CleanupPlan{disk.history_dir(), {{MOCKUP, "mockup_" + OTHER}, 3, 0, 1}, CleanupCounts{{"mockup_" + OTHER}, 1, 2, 1}}));
    const auto lines = logged_by([&](const LogFn& log) { clean_before_generate(disk.history(OTHER), false, log); });
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7),
              (std::vector<std::string>{line("section", "cleaning up the earlier mockups of this history first…"),
                                        line("normal", "1 mockup(s) go, with the files written beside them:"),
                                        line("normal", "  mockup_" + OTHER),
                                        line("normal", "1 link(s) they made go"),
                                        line("normal", "2 link(s) that other mockups still use stay"),
                                        line("normal", "1 link(s) of yours in those music folders stay"),
                                        line("section", "\nremoving 1 symlink(s)...")}));
    EXPECT_TRUE(plays(first));
    EXPECT_FALSE(is_link(disk.music("Own Three.mp3")));
    EXPECT_FALSE(QFileInfo::exists(second));

    EXPECT_EQ(logged_by([&](const LogFn& log) { clean_before_generate(disk.history(OTHER), false, log); }),
              (std::vector<std::string>{line("section", "cleaning up the earlier mockups of this history first…"),
                                        line("ok", "no previous mockup found — nothing to clean first.")}));
    const JobOutput all = jobtest::cleanup(disk.history_dir());
    EXPECT_TRUE(all.logged("ok", "\ndone — 2 symlink(s) removed, 3 file(s) deleted.")) << ::testing::PrintToString(all.lines);
    expect_users_link_kept();
}

// A mockup's own are those its record names the history of (a new date in the name changes
// nothing), or without a record those named "mockup_" + the history's name.
TEST_F(Cleanup, AHistorysOwnMockupsAreKnownByRecordOrName) {
    const QString nml = history(STAMPED);
    GenerateRequest dated;
    dated.nml_path = nml;
    dated.names.method = NameMethod::auto_generate;
    dated.edited_names = QStringList{"Dated One", "Dated Two"};
    dated.mockup.tracks = 2;
    dated.mockup.date = MockupDate{"2023", "12", "31"};
    const QString dated_name = QFileInfo(jobtest::generate(dated).path()).fileName();
    ASSERT_TRUE(dated_name.startsWith("mockup_history_2023y12m31d_")) << dated_name.toStdString();
    write_file(disk.history(MOCKUP), "an older mockup of this history");
    write_file(sidecar_path_for(disk.history(MOCKUP)), "Old One");
    generate(history(OTHER), {"Other One", "Other Two"});

    const CleanupPlan plan = plan_cleanup(disk.history_dir(), STAMPED);
    ASSERT_TRUE(plan.history);
    EXPECT_EQ(plan.history->mockups, (QStringList{dated_name, MOCKUP}));
    EXPECT_EQ(plan.all.mockups, (QStringList{dated_name, MOCKUP, "mockup_" + OTHER}));

    logged_by([&](const LogFn& log) { clean_before_generate(nml, false, log); });
    EXPECT_EQ(history_files(), (QStringList{STAMPED, OTHER, "mockup_history_2024y06m01d_20h00m00s.fakenames.txt",
                                            "mockup_history_2024y06m01d_20h00m00s.links.json", "mockup_" + OTHER}));
    EXPECT_TRUE(plays(disk.history("mockup_" + OTHER)));
    EXPECT_FALSE(is_link(disk.music("Dated One.mp3")));
}

// A mockup written over another of its name takes on that one's links, so none is left
// without a record, whether the earlier one had a record or not.
TEST_F(Cleanup, AMockupWrittenOverAnotherTakesOnItsLinks) {
    const QString nml = history(STAMPED);
    write_file(disk.history(MOCKUP), testsupport::history_of_files({"Old One.mp3", "Artist 2 - Title 2.mp3"}).bytes());
    write_file(sidecar_path_for(disk.history(MOCKUP)), "Old One\nArtist 2 - Title 2");
    ASSERT_TRUE(QFile::link(disk.music("Artist 1 - Title 1.mp3"), disk.music("Old One.mp3")));

    generate(nml, {"X", "Y"});
    const QString mockup = generate(nml, {"Z", "W"});
    const auto link = [this](const QString& name, int file) {
        return RecordedLink{disk.music(name), disk.music(numbered_files(2).at(file))};
    };
    EXPECT_EQ(read_link_record(link_record_path_for(mockup)),
              (LinkRecord{STAMPED, {link("Z.mp3", 0), link("W.mp3", 1), link("X.mp3", 0), link("Y.mp3", 1), link("Old One.mp3", 0)}}));

    const JobOutput out = jobtest::cleanup(disk.history_dir());
    EXPECT_TRUE(out.logged("ok", "\ndone — 5 symlink(s) removed, 3 file(s) deleted.")) << ::testing::PrintToString(out.lines);
    expect_users_link_kept();
}

TEST_F(Cleanup, ARecordThatCannotBeReadLeavesTheNamesToTell) {
    const QString mockup = generate(history(STAMPED), {"Fake One", "Fake Two"});
    write_file(link_record_path_for(mockup), "{\"history\": ");
    ASSERT_TRUE(QFile::link(disk.music("Artist 1 - Title 1.mp3"), disk.music("Fake Two (2).mp3")));  // no name of it

    const JobOutput out = jobtest::cleanup(disk.history_dir());
    ASSERT_FALSE(out.lines.empty());
    EXPECT_EQ(out.lines[0].rfind(line("warn", "⚠ " + link_record_path_for(mockup) + ": not a link record: "), 0), 0u) << out.lines[0];
    EXPECT_TRUE(out.lines[0].ends_with(" — the links of " + MOCKUP.toStdString() + " are found by its names.")) << out.lines[0];
    EXPECT_TRUE(out.logged("ok", "\ndone — 2 symlink(s) removed, 3 file(s) deleted.")) << ::testing::PrintToString(out.lines);
    EXPECT_TRUE(is_link(disk.music("Fake Two (2).mp3")));
    expect_users_link_kept();
}

// A mockup deleted by hand leaves its record: the record still says which links go. A file
// that only looks like a sidecar is no mockup's.
TEST_F(Cleanup, WhatIsLeftOfAMockupGoesToo) {
    const QString mockup = generate(history(STAMPED), {"Fake One", "Fake Two"});
    ASSERT_TRUE(QFile::remove(mockup));
    write_file(disk.history("mockup_gone.fakenames.txt"), "Gone One");
    write_file(disk.history("set.fakenames.txt"), "not a mockup's");

    const JobOutput out = jobtest::cleanup(disk.history_dir());
    EXPECT_TRUE(out.logged("normal", "  mockup_gone.fakenames.txt")) << ::testing::PrintToString(out.lines);
    EXPECT_TRUE(out.logged("normal", "  mockup_history_2024y05m17d_22h10m03s.fakenames.txt"));
    EXPECT_TRUE(out.logged("ok", "\ndone — 2 symlink(s) removed, 3 file(s) deleted."));
    EXPECT_EQ(history_files(), (QStringList{STAMPED, "set.fakenames.txt"}));
    expect_users_link_kept();
}

// A link that cannot be removed keeps its mockup's files, so that a later clean-up finds it.
TEST_F(Cleanup, AMockupWhoseLinkCouldNotGoStays) {
    if (geteuid() == 0) GTEST_SKIP() << "root may remove links from a read-only directory";
    disk.add_audio({"Locked/l.mp3"});
    write_file(disk.history(OTHER), testsupport::history_of({FakeVolume::key("Locked") + "/:l.mp3"}).bytes());
    const QString locked = generate(disk.history(OTHER), {"Stuck"});
    const QString free = generate(history(STAMPED), {"Free One", "Free Two"});
    QFile::setPermissions(disk.music("Locked"), QFile::ReadOwner | QFile::ExeOwner);

    const JobOutput out = jobtest::cleanup(disk.history_dir());
    QFile::setPermissions(disk.music("Locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(out.logged_start("warn", "  ✗ Stuck.mp3: ")) << ::testing::PrintToString(out.lines);
    EXPECT_TRUE(out.logged("warn", "  ⚠ mockup_" + OTHER + " stays: 1 of its links could not be removed"));
    EXPECT_TRUE(out.logged("ok", "\ndone — 2 symlink(s) removed, 3 file(s) deleted."));
    EXPECT_TRUE(is_cleanup_ok(out.result));
    EXPECT_TRUE(is_link(disk.music("Locked/Stuck.mp3")));
    EXPECT_TRUE(QFileInfo::exists(locked) && QFileInfo::exists(link_record_path_for(locked)));
    EXPECT_FALSE(QFileInfo::exists(free));

    const JobOutput later = jobtest::cleanup(disk.history_dir());
    EXPECT_TRUE(later.logged("ok", "\ndone — 1 symlink(s) removed, 3 file(s) deleted.")) << ::testing::PrintToString(later.lines);
    EXPECT_FALSE(is_link(disk.music("Locked/Stuck.mp3")));
}

TEST_F(Cleanup, WithoutAMockupNothingIsTouched) {
    history(STAMPED);
    write_file(disk.history("set.fakenames.txt"), "not a mockup's");
    const JobOutput out = jobtest::cleanup(disk.history_dir());
    EXPECT_EQ(out.lines, (std::vector<std::string>{line("warn", "no mockup found in History folder.")}));
    EXPECT_TRUE(is_empty_result(out.result));
    EXPECT_EQ(history_files(), (QStringList{STAMPED, "set.fakenames.txt"}));
    expect_users_link_kept();
}

TEST(CleanupSummary, NamesFiveMockupsThenCountsTheRest) {
    const QStringList seven = {"mockup_1.nml", "mockup_2.nml", "mockup_3.nml", "mockup_4.nml",
                               "mockup_5.nml", "mockup_6.nml", "mockup_7.nml"};
    EXPECT_EQ(cleanup_summary({seven, 40, 0, 300000}),
              (QStringList{"7 mockup(s) go, with the files written beside them:", "  mockup_1.nml", "  mockup_2.nml",
                           "  mockup_3.nml", "  mockup_4.nml", "  mockup_5.nml", "  … and 2 more", "40 link(s) they made go",
                           "300000 link(s) of yours in those music folders stay"}));
    EXPECT_EQ(cleanup_summary({seven.first(5), 0, 3, 0}),
              (QStringList{"5 mockup(s) go, with the files written beside them:", "  mockup_1.nml", "  mockup_2.nml",
                           "  mockup_3.nml", "  mockup_4.nml", "  mockup_5.nml", "0 link(s) they made go",
                           "3 link(s) that other mockups still use stay", "0 link(s) of yours in those music folders stay"}));
}

}  // namespace

// The question's scan counts the mockups it read and the folders it listed, for the window to
// show while it waits; a cancel stops it before the next mockup or folder.
TEST_F(Cleanup, TheQuestionsScanCountsAndStopsWhenCancelled) {
    generate(history(STAMPED), {"Fake One", "Fake Two"});
    generate(history(OTHER), {"Other One", "Other Two"});
    write_file(disk.history("mockup_history_old.nml"), "a mockup without its names or record");

    ScanProgress progress;
    const auto out = jobtest::run_job_sync([&](LogQueue& l, DoneQueue& d) {
        do_cleanup_plan(disk.history_dir(), STAMPED, progress, Cancel{}, l, d);
    });
    const auto* plan = std::get_if<CleanupPlan>(&out.result);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->all.links, 4);
    EXPECT_EQ(plan->all.user_links, 1);
    ASSERT_TRUE(plan->history);
    EXPECT_EQ(plan->history->mockups, QStringList{MOCKUP});
    const ScanProgress::Counts counts = progress.counts();
    EXPECT_EQ(counts.histories, 3);
    EXPECT_EQ(counts.histories_total, 3);
    EXPECT_EQ(counts.folders, 1);
    EXPECT_EQ(counts.folders_total, 1);

    Cancel cancel;
    cancel.request();
    ScanProgress stopped;
    const auto cancelled = jobtest::run_job_sync([&](LogQueue& l, DoneQueue& d) {
        do_cleanup_plan(disk.history_dir(), std::nullopt, stopped, cancel, l, d);
    });
    EXPECT_TRUE(is_empty_result(cancelled.result));
    EXPECT_EQ(cancelled.lines, std::vector<std::string>{line("normal", "scan cancelled — nothing cleaned up.")});
    EXPECT_EQ(stopped.counts().histories, 0);
    EXPECT_TRUE(is_link(disk.music("Fake One.mp3")));
}

namespace {

// A mockup whose links are in a folder of their own, in the History folder beside it.
class LinksFolderCleanup : public Cleanup {
protected:
    void SetUp() override {
        Cleanup::SetUp();
        ASSERT_TRUE(QFile::link("/", disk.volume_root() + "/Macintosh HD"));  // the start-up disk holds the History folder
    }
    QString generate_in_own_folder(const QString& nml, const QStringList& names, CleanFirst clean_first = CleanFirst::none) {
        return generate(nml, names, clean_first, true);
    }
    static QStringList entries(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    const QString folder = disk.history("mockup_history_2024y05m17d_22h10m03s.links");
};

}  // namespace

// The links in a folder of their own go by the record like any other, then the folder once
// they leave it empty: counted in the question, and said in the log. Whatever else is in it
// keeps it, and stays itself; a folder that has gone, or that is now a link to another
// folder, is passed over as links that have gone are.
TEST_F(LinksFolderCleanup, TheFolderGoesWhenTheLinksLeaveItEmpty) {
    struct Case {
        const char* what;
        std::function<void(const QString& folder)> change;  // done to the folder after the generation
        CleanupCounts counts;
        std::vector<std::string> folder_lines;  // after the links, before the mockup's files
        QString done;                           // the closing line
        QStringList left;                       // in the folder afterwards, when it stays
    };
    const QString users_folder = disk.path("Mine");
    const std::vector<std::string> removed{line("section", "\nremoving 1 links folder(s) when empty..."),
                                           line("ok", "  ✓ mockup_history_2024y05m17d_22h10m03s.links")};
    const std::vector<std::string> kept{
        line("section", "\nremoving 1 links folder(s) when empty..."),
        line("normal", "  – mockup_history_2024y05m17d_22h10m03s.links stays: it holds other files")};
    const QString removed_done = "\ndone — 2 symlink(s) removed, 3 file(s) deleted, 1 links folder(s) removed.";
    const QString kept_done = "\ndone — 2 symlink(s) removed, 3 file(s) deleted, 0 links folder(s) removed.";
    const QString none_done = "\ndone — 0 symlink(s) removed, 3 file(s) deleted.";
    const std::vector<std::string> files{line("section", "\nremoving 3 mockup file(s)..."),
                                         line("ok", "  ✓ " + MOCKUP),
                                         line("ok", "  ✓ mockup_history_2024y05m17d_22h10m03s.fakenames.txt"),
                                         line("ok", "  ✓ mockup_history_2024y05m17d_22h10m03s.links.json")};
    const std::vector<Case> cases{
        {"only our links", [](const QString&) {}, {{MOCKUP}, 2, 0, 0, 1, 0}, removed, removed_done, {}},
        {"a file of the user's", [](const QString& f) { write_file(f + "/notes.txt", "the user's"); },
         {{MOCKUP}, 2, 0, 0, 0, 1}, kept, kept_done, {"notes.txt"}},
        {"a hidden file", [](const QString& f) { write_file(f + "/.DS_Store", "the desktop's"); },
         {{MOCKUP}, 2, 0, 0, 0, 1}, kept, kept_done, {".DS_Store"}},
        {"a folder of the user's", [](const QString& f) { QDir(f).mkdir("kept"); }, {{MOCKUP}, 2, 0, 0, 0, 1}, kept,
         kept_done, {"kept"}},
        {"the folder gone", [](const QString& f) { QDir(f).removeRecursively(); }, {{MOCKUP}, 0, 0, 0, 0, 0}, {},
         none_done, {}},
        {"now a link to the user's folder",
         [users_folder](const QString& f) {
             QDir(f).removeRecursively();
             QDir().mkpath(users_folder);
             QFile::link(users_folder, f);
         },
         {{MOCKUP}, 0, 0, 0, 0, 0}, {}, none_done, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString mockup = generate_in_own_folder(history(STAMPED), {"Fake One", "Fake Two"});
        ASSERT_EQ(entries(folder), (QStringList{"Fake One.mp3", "Fake Two.mp3"}));
        c.change(folder);

        EXPECT_EQ(plan_cleanup(disk.history_dir(), std::nullopt), (CleanupPlan{disk.history_dir(), c.counts, std::nullopt}));
        const JobOutput out = jobtest::cleanup(disk.history_dir());
        EXPECT_TRUE(is_cleanup_ok(out.result));
        std::vector<std::string> tail = c.folder_lines;
        tail.insert(tail.end(), files.begin(), files.end());
        tail.push_back(line("ok", c.done));
        ASSERT_GE(out.lines.size(), tail.size());
        EXPECT_EQ(std::vector<std::string>(out.lines.end() - qsizetype(tail.size()), out.lines.end()), tail)
            << ::testing::PrintToString(out.lines);
        EXPECT_FALSE(QFileInfo::exists(mockup));
        expect_users_link_kept();
        if (c.left.isEmpty()) {
            EXPECT_EQ(history_files(), QStringList{STAMPED});
        } else {
            EXPECT_EQ(entries(folder), c.left);
            EXPECT_EQ(QDir(disk.history_dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                      (QStringList{STAMPED, "mockup_history_2024y05m17d_22h10m03s.links"}));
            QDir(folder).removeRecursively();
        }
        if (QFileInfo(folder).isSymLink()) {
            EXPECT_TRUE(QFileInfo(users_folder).isDir());
            QFile::remove(folder);
        }
        EXPECT_FALSE(QFileInfo::exists(folder) || QFileInfo(folder).isSymLink());
    }
}

// The question names the folders it would remove; lines that stay unchanged without them.
TEST(CleanupSummary, CountsTheLinksFoldersThatGoAndThoseThatStay) {
    EXPECT_EQ(cleanup_summary({{"mockup_1.nml", "mockup_2.nml"}, 7, 0, 1, 2, 1}),
              (QStringList{"2 mockup(s) go, with the files written beside them:", "  mockup_1.nml", "  mockup_2.nml",
                           "7 link(s) they made go, and 2 links folder(s) left empty",
                           "1 link(s) of yours in those music folders stay",
                           "1 links folder(s) that hold other files stay"}));
}

// Before a new mockup only the folders of the mockups that go are touched: another history's
// stays with its links, and a folder of that shape that no mockup goes with stays too.
TEST_F(LinksFolderCleanup, CleaningBeforeAGenerationRemovesOnlyTheOwnFolder) {
    const QString nml = history(STAMPED);
    generate_in_own_folder(nml, {"Fake One", "Fake Two"});
    const QString other = generate_in_own_folder(history(OTHER), {"Other One", "Other Two"});
    const QString others_folder = links_folder_for(other);
    QDir().mkdir(disk.history("mockup_no_such_history.links"));

    const QString again = generate_in_own_folder(nml, {"New One", "New Two"}, CleanFirst::this_history);
    EXPECT_EQ(entries(folder), (QStringList{"New One.mp3", "New Two.mp3"}));  // made anew after the old one went
    EXPECT_EQ(entries(others_folder), (QStringList{"Other One.mp3", "Other Two.mp3"}));
    EXPECT_TRUE(plays(again) && plays(other));
    EXPECT_TRUE(QFileInfo(disk.history("mockup_no_such_history.links")).isDir());

    const auto lines = logged_by([&](const LogFn& log) { clean_before_generate(nml, false, log); });
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string>{line("section", "cleaning up the earlier mockups of this history first…"),
                                        line("normal", "1 mockup(s) go, with the files written beside them:"),
                                        line("normal", "  " + MOCKUP),
                                        line("normal", "2 link(s) they made go, and 1 links folder(s) left empty")}));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(plays(other));
    EXPECT_TRUE(QFileInfo(disk.history("mockup_no_such_history.links")).isDir());
}

// A links folder that refuses the removal of its links keeps them, and its mockup stays with
// it, so that a later clean-up removes both.
TEST_F(LinksFolderCleanup, AFolderThatKeepsItsLinksStaysWithItsMockup) {
    if (geteuid() == 0) GTEST_SKIP() << "root may remove links from a read-only directory";
    const QString mockup = generate_in_own_folder(history(STAMPED), {"Fake One", "Fake Two"});
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    const JobOutput out = jobtest::cleanup(disk.history_dir());
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(out.logged("warn", "  ⚠ " + MOCKUP + " stays: 2 of its links could not be removed"))
        << ::testing::PrintToString(out.lines);
    EXPECT_EQ(out.lines.back(), line("ok", "\ndone — 0 symlink(s) removed, 0 file(s) deleted."));
    EXPECT_EQ(entries(folder), (QStringList{"Fake One.mp3", "Fake Two.mp3"}));
    EXPECT_TRUE(plays(mockup));

    const JobOutput later = jobtest::cleanup(disk.history_dir());
    EXPECT_EQ(later.lines.back(), line("ok", "\ndone — 2 symlink(s) removed, 3 file(s) deleted, 1 links folder(s) removed."));
    EXPECT_EQ(history_files(), QStringList{STAMPED});
    EXPECT_FALSE(QFileInfo::exists(folder));
}
