#include "core/jobs/cleanup_job.h"

#include "core/history/history_reading.h"
#include "core/jobs/history_folder.h"

#include "fake_volume.h"
#include "history_builder.h"
#include "job_test_util.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <unistd.h>

using namespace quillory;
using jobtest::line;
using testsupport::write_file;

namespace {

// A fake volume with music directories under Vol/Music, and a history folder.
class CleanupTree : public ::testing::Test {
protected:
    testsupport::FakeVolume disk;

    QString music(const QString& dir) const { return disk.music(dir); }
    QString history(const QString& name) const { return disk.history(name); }
    static QString key(const QString& dir, const QString& file) { return testsupport::FakeVolume::key(dir + "/:" + file); }

    // A real audio file and, beside it, a fake link to it.
    void add_track(const QString& dir, const QString& file, const QString& fake_link = {}) {
        disk.add_audio({dir + "/" + file});
        if (!fake_link.isEmpty()) link(music(dir) + "/" + file, music(dir) + "/" + fake_link);
    }
    static void link(const QString& target, const QString& path) {
        ASSERT_TRUE(QFile::link(target, path)) << path.toStdString();
    }
    static bool is_link(const QString& path) { return QFileInfo(path).isSymbolicLink(); }

    jobtest::JobOutput cleanup() { return jobtest::cleanup(disk.history_dir()); }
};

bool is_cleanup_ok(const JobResult& r) {
    return std::holds_alternative<CleanupDone>(r);
}

TEST_F(CleanupTree, RemovesOurLinksInReferencedDirsAndTheMockups) {
    add_track("A", "a1.mp3", "Fake One.mp3");
    add_track("A", "a2.flac");
    write_file(music("A") + "/notes.txt", "mine");                        // a plain file stays
    QDir().mkpath(music("A") + "/Sub");                                    // so does a folder
    link(music("A") + "/gone.mp3", music("A") + "/Dangling.mp3");          // ours, its file since removed
    link("a2.flac", music("A") + "/Bare.flac");                            // ours too: a bare file name
    link("/nowhere/gone.mp3", music("A") + "/Elsewhere.mp3");              // the user's: another folder
    link(music("A") + "/Sub", music("A") + "/users own link");             // the user's: a folder beside it
    link("../B/b1.mp3", music("A") + "/relative.mp3");                     // the user's: a relative path
    add_track("B", "b1.mp3", "Fake Two.mp3");
    add_track("C", "c1.mp3", "Fake Three.mp3");                            // only the mockup refers to C
    add_track("D", "d1.mp3", "Survivor.mp3");                              // only a name of another case refers to D

    // B is met before A, and C (in the mockup) before or after both: the order is the job's own.
    write_file(history("history_2024y01m01d_20h00m00s.nml"),
               testsupport::history_of({key("B", "b1.mp3"), key("A", "a1.mp3"), key("A", "a2.flac"),
                                        key("Nowhere", "x.mp3")}).bytes());
    write_file(history("history_bad.nml"), "<ENTRY>\xff\xfe not UTF-8");
    write_file(history("mockup_history_2024y01m01d_20h00m00s.nml"), testsupport::history_of({key("C", "c1.mp3")}).bytes());
    write_file(history("mockup_history_2024y01m01d_20h00m00s.fakenames.txt"), "Fake Three\n");
    write_file(history("HISTORY_2024y02m01d_20h00m00s.nml"), testsupport::history_of({key("D", "d1.mp3")}).bytes());

    const auto out = cleanup();

    ASSERT_EQ(out.lines.size(), 13u) << ::testing::PrintToString(out.lines);
    EXPECT_EQ(out.lines[0], line("section", "scanning 3 NML file(s) for music directories..."));
    EXPECT_EQ(out.lines[1], line("ok", "found 3 music directories — scanning for symlinks..."));
    EXPECT_EQ(out.lines[2], line("normal", "kept 3 symbolic links that point to other folders"));
    EXPECT_EQ(out.lines[3], line("section", "\nremoving 5 symlink(s)..."));
    // Directories in ascending order; within one, the file system's order.
    std::vector<std::string> in_a(out.lines.begin() + 4, out.lines.begin() + 7);
    std::sort(in_a.begin(), in_a.end());
    EXPECT_EQ(in_a, (std::vector<std::string>{line("ok", "  ✓ Bare.flac"), line("ok", "  ✓ Dangling.mp3"),
                                              line("ok", "  ✓ Fake One.mp3")}));
    EXPECT_EQ(out.lines[7], line("ok", "  ✓ Fake Two.mp3"));
    EXPECT_EQ(out.lines[8], line("ok", "  ✓ Fake Three.mp3"));
    EXPECT_EQ(out.lines[9], line("section", "\nremoving 2 mockup file(s)..."));
    EXPECT_EQ(out.lines[10], line("ok", "  ✓ mockup_history_2024y01m01d_20h00m00s.nml"));
    EXPECT_EQ(out.lines[11], line("ok", "  ✓ mockup_history_2024y01m01d_20h00m00s.fakenames.txt"));
    EXPECT_EQ(out.lines[12], line("ok", "\ndone — 5 symlink(s) removed, 2 file(s) deleted."));
    EXPECT_TRUE(is_cleanup_ok(out.result));

    for (const QString& gone : QStringList{"A/Fake One.mp3", "A/Dangling.mp3", "A/Bare.flac", "B/Fake Two.mp3", "C/Fake Three.mp3"})
        EXPECT_FALSE(QFileInfo(music(gone)).exists() || is_link(music(gone))) << qPrintable(gone);
    for (const QString& kept : QStringList{"A/Elsewhere.mp3", "A/users own link", "A/relative.mp3", "D/Survivor.mp3"})
        EXPECT_TRUE(is_link(music(kept))) << qPrintable(kept);
    for (const QString& kept : QStringList{"A/a1.mp3", "A/a2.flac", "A/notes.txt", "B/b1.mp3", "C/c1.mp3", "D/d1.mp3"})
        EXPECT_TRUE(QFileInfo(music(kept)).isFile()) << qPrintable(kept);
    EXPECT_TRUE(QFileInfo(music("A/Sub")).isDir());
    EXPECT_TRUE(QFileInfo::exists(history("history_2024y01m01d_20h00m00s.nml")));
    EXPECT_TRUE(QFileInfo::exists(history("history_bad.nml")));
    EXPECT_FALSE(QFileInfo::exists(history("mockup_history_2024y01m01d_20h00m00s.nml")));
    EXPECT_FALSE(QFileInfo::exists(history("mockup_history_2024y01m01d_20h00m00s.fakenames.txt")));
}

TEST_F(CleanupTree, CountsMusicDirectoriesInWords) {
    add_track("A", "a1.mp3");
    add_track("A", "a2.mp3", "Fake.mp3");
    write_file(history("history_1.nml"), testsupport::history_of({key("A", "a1.mp3"), key("A", "a2.mp3")}).bytes());
    write_file(history("history_2.nml"), testsupport::history_of({key("A", "a2.mp3")}).bytes());

    const auto out = cleanup();
    EXPECT_EQ(out.lines, (std::vector<std::string>{
                             line("section", "scanning 2 NML file(s) for music directories..."),
                             line("ok", "found 1 music directory — scanning for symlinks..."),
                             line("section", "\nremoving 1 symlink(s)..."),
                             line("ok", "  ✓ Fake.mp3"),
                             line("ok", "\ndone — 1 symlink(s) removed, 0 file(s) deleted."),
                         }));
    EXPECT_TRUE(is_cleanup_ok(out.result));
}

TEST_F(CleanupTree, NoMusicDirectoryStillDeletesMockups) {
    write_file(history("mockup_x.nml"), testsupport::history_of({key("Missing", "a.mp3")}).bytes());
    write_file(history("mockup_x.fakenames.txt"), "A - B\n");

    const auto out = cleanup();
    EXPECT_EQ(out.lines, (std::vector<std::string>{
                             line("section", "scanning 1 NML file(s) for music directories..."),
                             line("ok", "found 0 music directories — scanning for symlinks..."),
                             line("ok", "no symlinks found in any music directory."),
                             line("section", "\nremoving 2 mockup file(s)..."),
                             line("ok", "  ✓ mockup_x.nml"),
                             line("ok", "  ✓ mockup_x.fakenames.txt"),
                             line("ok", "\ndone — 0 symlink(s) removed, 2 file(s) deleted."),
                         }));
    EXPECT_TRUE(is_cleanup_ok(out.result));
    EXPECT_TRUE(QDir(disk.history_dir()).isEmpty());
}

TEST_F(CleanupTree, WithoutHistoryFilesNothingIsTouched) {
    write_file(history("mockup_x.fakenames.txt"), "A - B\n");
    write_file(history("history_x.txt"), "not a history file");

    const auto out = cleanup();
    EXPECT_EQ(out.lines, (std::vector<std::string>{line("warn", "no NML files found in History folder.")}));
    EXPECT_TRUE(quillory::is_empty_result(out.result));
    EXPECT_TRUE(QFileInfo::exists(history("mockup_x.fakenames.txt")));
}

TEST_F(CleanupTree, AFailedRemovalIsReportedAndNotCounted) {
    if (geteuid() == 0) GTEST_SKIP() << "root may remove links from a read-only directory";
    add_track("A", "a1.mp3", "Stuck.mp3");
    write_file(history("history_1.nml"), testsupport::history_of({key("A", "a1.mp3")}).bytes());
    QFile::setPermissions(music("A"), QFile::ReadOwner | QFile::ExeOwner);

    const auto out = cleanup();
    QFile::setPermissions(music("A"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(out.lines.size(), 5u) << ::testing::PrintToString(out.lines);
    EXPECT_EQ(out.lines[3].rfind("warn|  ✗ Stuck.mp3: ", 0), 0u) << out.lines[3];
    EXPECT_GT(out.lines[3].size(), std::string("warn|  ✗ Stuck.mp3: ").size());
    EXPECT_EQ(out.lines[4], line("ok", "\ndone — 0 symlink(s) removed, 0 file(s) deleted."));
    EXPECT_TRUE(is_cleanup_ok(out.result));
    EXPECT_TRUE(is_link(music("A/Stuck.mp3")));
}

// Many history files, some not UTF-8: each bad one is passed over and the job goes on.
TEST_F(CleanupTree, BadHistoryFilesAmongManyAreSkipped) {
    for (int d = 0; d < 10; ++d) add_track(QString::number(d), "real.mp3", "fake.mp3");
    add_track("OnlyInBadFiles", "real.mp3", "fake.mp3");
    for (int i = 0; i < 2000; ++i) {
        QByteArray text = testsupport::history_of({key(QString::number(i % 10), "real.mp3")}).bytes();
        if (i % 7 == 3) text = testsupport::history_of({key("OnlyInBadFiles", "real.mp3")}).bytes() + "\xc3\x28";
        write_file(history(QStringLiteral("history_%1.nml").arg(i)), text);
    }
    const auto out = cleanup();
    ASSERT_GE(out.lines.size(), 3u);
    EXPECT_EQ(out.lines[0], line("section", "scanning 2000 NML file(s) for music directories..."));
    EXPECT_EQ(out.lines[1], line("ok", "found 10 music directories — scanning for symlinks..."));
    EXPECT_EQ(out.lines.back(), line("ok", "\ndone — 10 symlink(s) removed, 0 file(s) deleted."));
    EXPECT_TRUE(is_link(music("OnlyInBadFiles/fake.mp3")));
}

TEST_F(CleanupTree, FindsLinksOfOneHistoryFileInTrackOrder) {
    add_track("B", "b.mp3", "fake b.mp3");
    add_track("A", "a.mp3", "fake a.mp3");
    link("/nowhere", music("A") + "/dangling");                            // the user's: kept
    link(music("A") + "/gone.mp3", music("A") + "/fake gone.mp3");         // ours, dangling
    add_track("A/Sub", "s.mp3", "fake s.mp3");
    add_track("E", "e.mp3", "fake e.mp3");
    const QString nml = history("history_1.nml");
    // Spaces around key pieces still name the right folders: the padded key is the only way to E.
    write_file(nml, testsupport::history_of({key("B", "b.mp3"), key("Missing", "m.mp3"), key("A", "a.mp3"),
                                             key("A/:Sub", "s.mp3"), " Vol /: Music /: E /: e.mp3"}).bytes());

    const QStringList links = find_all_symlinks_in_nml_dirs(nml);
    ASSERT_EQ(links.size(), 5) << ::testing::PrintToString(links.join(", ").toStdString());
    EXPECT_EQ(links[0], music("B") + "/fake b.mp3");
    EXPECT_EQ(QSet<QString>(links.begin() + 1, links.begin() + 3),
              (QSet<QString>{music("A") + "/fake a.mp3", music("A") + "/fake gone.mp3"}));
    EXPECT_EQ(links[3], music("A/Sub") + "/fake s.mp3");
    EXPECT_EQ(links[4], music("E") + "/fake e.mp3");

    EXPECT_TRUE(find_all_symlinks_in_nml_dirs(history("absent.nml")).isEmpty());
    write_file(history("history_bad.nml"), testsupport::history_of({key("A", "a.mp3")}).bytes() + "\xff");
    EXPECT_TRUE(find_all_symlinks_in_nml_dirs(history("history_bad.nml")).isEmpty());

    // Only links are removed and counted; a plain file and a missing path are passed over.
    EXPECT_EQ(remove_symlinks(links + QStringList{music("A/a.mp3"), music("A/none")}), 5);
    EXPECT_TRUE(QFileInfo(music("A/a.mp3")).isFile());
    EXPECT_TRUE(find_all_symlinks_in_nml_dirs(nml).isEmpty());
    EXPECT_TRUE(is_link(music("A/dangling")));
}

// The clean-up before a generation, twice: its lines with their tags, the links of the
// history's folders and the History folder's mockups gone, the history itself kept.
TEST_F(CleanupTree, CleanBeforeGenerateSaysWhatItRemovedWithTags) {
    add_track("A", "a.mp3", "fake a.mp3");
    const QString nml = history("history_1.nml");
    write_file(nml, testsupport::history_of({key("A", "a.mp3")}).bytes());
    write_file(history("mockup_history_1.nml"), "made by an earlier run");
    write_file(history("mockup_history_1.fakenames.txt"), "fake a");

    std::vector<std::string> lines;
    const LogFn log = [&lines](const QString& message, LogTag tag) { lines.push_back(line(log_tag_text(tag), message)); };
    clean_before_generate(nml, log);
    EXPECT_EQ(lines, (std::vector<std::string>{line("section", "scanning for existing symlinks…"),
                                               line("ok", "✓ removed 1 symlink(s) from music folders.")}));
    EXPECT_FALSE(is_link(music("A") + "/fake a.mp3"));
    EXPECT_EQ(QDir(disk.history_dir()).entryList(QDir::Files), QStringList{"history_1.nml"});

    lines.clear();
    clean_before_generate(nml, log);
    EXPECT_EQ(lines, (std::vector<std::string>{line("section", "scanning for existing symlinks…"),
                                               line("ok", "no symlinks found.")}));
}

TEST_F(CleanupTree, CleanBeforeGenerateWarnsOfLinksItCouldNotRemove) {
    if (geteuid() == 0) GTEST_SKIP() << "root may remove any link";
    add_track("A", "a.mp3", "fake a.mp3");
    add_track("B", "b.mp3", "fake b.mp3");
    const QString nml = history("history_1.nml");
    write_file(nml, testsupport::history_of({key("A", "a.mp3"), key("B", "b.mp3")}).bytes());
    write_file(history("mockup_history_1.nml"), "made by an earlier run");
    QFile::setPermissions(music("B"), QFile::ReadOwner | QFile::ExeOwner);  // as on a read-only volume

    std::vector<std::string> lines;
    const LogFn log = [&lines](const QString& message, LogTag tag) { lines.push_back(line(log_tag_text(tag), message)); };
    clean_before_generate(nml, log);
    QFile::setPermissions(music("B"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         line("section", "scanning for existing symlinks…"),
                         line("warn", "⚠ removed 1 of 2 symlink(s) from music folders; the others could not be removed.")}));
    EXPECT_FALSE(is_link(music("A") + "/fake a.mp3"));
    EXPECT_TRUE(is_link(music("B") + "/fake b.mp3"));
    EXPECT_EQ(QDir(disk.history_dir()).entryList(QDir::Files), QStringList{"history_1.nml"});
}

TEST_F(CleanupTree, AnUnlistableDirectoryEmptiesTheScanOfOneFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root may list any directory";
    add_track("A", "a.mp3", "fake a.mp3");
    add_track("B", "b.mp3", "fake b.mp3");
    const QString nml = history("history_1.nml");
    write_file(nml, testsupport::history_of({key("A", "a.mp3"), key("B", "b.mp3")}).bytes());
    QFile::setPermissions(music("B"), QFile::WriteOwner | QFile::ExeOwner);
    const QStringList links = find_all_symlinks_in_nml_dirs(nml);
    QFile::setPermissions(music("B"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(links.isEmpty()) << ::testing::PrintToString(links.join(", ").toStdString());
}

}  // namespace

// The question's scan counts the history files it read and the folders it listed, for the
// window to show while it waits; a cancel stops it before the next file or folder.
TEST_F(CleanupTree, TheQuestionsScanCountsAndStopsWhenCancelled) {
    add_track("A", "a1.mp3", "Fake A.mp3");
    add_track("B", "b1.mp3");
    add_track("C", "c1.mp3");
    write_file(history("history_1.nml"), testsupport::history_of({key("A", "a1.mp3"), key("B", "b1.mp3")}).bytes());
    write_file(history("history_2.nml"), testsupport::history_of({key("C", "c1.mp3")}).bytes());

    ScanProgress progress;
    const auto out = jobtest::run_job_sync([&](LogQueue& l, DoneQueue& d) {
        do_cleanup_plan(disk.history_dir(), progress, Cancel{}, l, d);
    });
    const auto* plan = std::get_if<CleanupPlan>(&out.result);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->links, 1);
    const ScanProgress::Counts counts = progress.counts();
    EXPECT_EQ(counts.histories, 2);
    EXPECT_EQ(counts.histories_total, 2);
    EXPECT_EQ(counts.folders, 3);
    EXPECT_EQ(counts.folders_total, 3);

    Cancel cancel;
    cancel.request();
    ScanProgress stopped;
    const auto cancelled = jobtest::run_job_sync([&](LogQueue& l, DoneQueue& d) {
        do_cleanup_plan(disk.history_dir(), stopped, cancel, l, d);
    });
    EXPECT_TRUE(is_empty_result(cancelled.result));
    EXPECT_EQ(cancelled.lines, std::vector<std::string>{line("normal", "scan cancelled — nothing cleaned up.")});
    EXPECT_EQ(stopped.counts().histories, 0);
    EXPECT_TRUE(is_link(music("A") + "/Fake A.mp3"));
}
