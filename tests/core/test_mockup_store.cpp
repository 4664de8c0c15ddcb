// A folder's mockups on disk: a generation stopped after any of its steps leaves what a
// clean-up gives back whole; a second job waits for none but refuses; a record claims only
// the mockup's own folders; a removal never takes a file swapped in for a link; a step the
// disk refuses is said and counted.
#include "core/jobs/mockup_store.h"

#include "core/jobs/cleanup_job.h"
#include "core/jobs/generate_job.h"
#include "core/jobs/mockup_disk.h"
#include "fake_volume.h"
#include "job_test_util.h"
#include "test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <functional>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace quillory;
using jobtest::JobOutput;
using testsupport::FakeVolume;
using testsupport::numbered_files;
using testsupport::read_file;
using testsupport::write_file;

namespace {

// Every entry under the folder: a link by its target, a file by its content, a folder as such.
std::map<QString, QString> tree_of(const QString& root) {
    std::map<QString, QString> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString at = path.mid(root.size());
        if (info.isSymLink()) tree[at] = "-> " + info.symLinkTarget();
        else if (info.isDir()) tree[at] = "folder";
        else tree[at] = QString::fromUtf8(read_file(path));
    }
    return tree;
}

// Runs the job in a child process that the seam ends right before its step after the k-th,
// as a force quit would. True when the job ended first: it has no more than k steps.
bool ran_whole_when_killed_after(int k, const std::function<void(LogQueue&, DoneQueue&)>& job) {
    const pid_t child = ::fork();
    if (child == 0) {
        int steps = 0;
        set_disk_seam([&steps, k](DiskStep, const QString&) {
            if (steps++ == k) ::_exit(9);
            return 0;
        });
        LogQueue log_q;
        DoneQueue done_q;
        job(log_q, done_q);
        ::_exit(0);
    }
    int status = 0;
    EXPECT_GT(child, 0);
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct SeamReset {
    ~SeamReset() { set_disk_seam({}); }
};

class MockupStore : public ::testing::Test {
protected:
    void SetUp() override {
        lib.add_audio(numbered_files(3));
        nml = lib.write_history(numbered_files(3));
        // The user's own link in the music folder, which no clean-up may take.
        ASSERT_TRUE(QFile::link(lib.music(numbered_files(3).at(1)), lib.music("mine.mp3")));
    }
    GenerateRequest request(bool own_folder = false) const {
        GenerateRequest r;
        r.nml_path = nml;
        r.names.method = NameMethod::auto_generate;
        r.edited_names = QStringList{"One", "Two", "Three"};
        r.mockup.tracks = 3;
        r.mockup.own_links_folder = own_folder;
        return r;
    }
    FakeVolume lib;
    QString nml;
    SeamReset reset;
};

// A kill after the k-th step of a generation, for every k up to a whole run: the clean-up that
// follows gives back the tree as it was, links folder and all.
TEST_F(MockupStore, AGenerationKilledAfterAnyStepIsCleanedUpWhole) {
    for (const bool own_folder : {false, true}) {
        // A links folder is named by the volume that holds the History folder.
        if (own_folder) {
            ASSERT_TRUE(QFile::link(lib.root(), lib.volume_root() + "/Ext"));
        }
        const std::map<QString, QString> before = tree_of(lib.root());
        for (int k = 0;; ++k) {
            SCOPED_TRACE(::testing::Message() << "own folder " << own_folder << ", killed after step " << k);
            const bool finished = ran_whole_when_killed_after(
                k, [&](LogQueue& log_q, DoneQueue& done_q) { do_generate(request(own_folder), log_q, done_q); });
            const JobOutput out = jobtest::cleanup(lib.history_dir());
            EXPECT_FALSE(out.logged_start("warn", "Error: ")) << ::testing::PrintToString(out.lines);
            EXPECT_EQ(tree_of(lib.root()), before) << ::testing::PrintToString(out.lines);
            if (finished) {
                EXPECT_GT(k, 5);  // the record, the links, the three files
                break;
            }
        }
    }
}

// A clean-up killed after any of its steps leaves what the next clean-up finishes: the tree as
// it was before the mockup.
TEST_F(MockupStore, ACleanupKilledAfterAnyStepIsFinishedByTheNext) {
    // The links in a folder of their own, which goes before the mockup's files.
    ASSERT_TRUE(QFile::link(lib.root(), lib.volume_root() + "/Ext"));
    const std::map<QString, QString> before = tree_of(lib.root());
    for (int k = 0;; ++k) {
        SCOPED_TRACE(::testing::Message() << "clean-up killed after step " << k);
        ASSERT_FALSE(jobtest::generate(request(true)).path().isEmpty());
        const bool finished = ran_whole_when_killed_after(
            k, [&](LogQueue& log_q, DoneQueue& done_q) { do_deep_cleanup(lib.history_dir(), log_q, done_q); });
        const JobOutput out = jobtest::cleanup(lib.history_dir());
        EXPECT_FALSE(out.logged_start("warn", "Error: ")) << ::testing::PrintToString(out.lines);
        EXPECT_EQ(tree_of(lib.root()), before) << ::testing::PrintToString(out.lines);
        if (finished) {
            EXPECT_GT(k, 6);  // the three links, the folder, the three files
            break;
        }
    }
}

// Killed between moving a link aside and removing it, a clean-up leaves the link under its
// private name: the next one finds it by its record, and nothing else of that shape.
TEST_F(MockupStore, ALinkMovedAsideBeforeAKillGoesWithTheNextCleanup) {
    const std::map<QString, QString> before = tree_of(lib.root());
    ASSERT_FALSE(jobtest::generate(request()).path().isEmpty());
    ASSERT_TRUE(QFile::rename(lib.music("Two.mp3"), lib.music("Two.mp3.quillory-removing-k1")));
    // The user's, though named alike: it leads elsewhere.
    ASSERT_TRUE(QFile::link(lib.music(numbered_files(3).at(2)), lib.music("One.mp3.quillory-removing-k2")));
    std::map<QString, QString> kept = before;
    kept["/Volumes/Vol/Music/One.mp3.quillory-removing-k2"] = "-> " + lib.music(numbered_files(3).at(2));

    const JobOutput out = jobtest::cleanup(lib.history_dir());
    EXPECT_TRUE(out.logged("ok", "  ✓ Two.mp3.quillory-removing-k1")) << ::testing::PrintToString(out.lines);
    EXPECT_EQ(tree_of(lib.root()), kept);
}

// The lock is held across processes: while a child holds it, neither a generation nor a
// clean-up starts, and each says why.
TEST_F(MockupStore, ASecondJobOnTheFolderStartsNothing) {
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::optional<FolderLock> lock = FolderLock::take(lib.history_dir());
        const char held = lock ? 'y' : 'n';
        (void)!::write(ready[1], &held, 1);
        char done;
        (void)!::read(release[0], &done, 1);
        ::_exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    const std::map<QString, QString> before = tree_of(lib.root());
    const JobOutput generated = jobtest::generate(request());
    const JobOutput cleaned = jobtest::cleanup(lib.history_dir());
    EXPECT_EQ(::write(release[1], "x", 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (const JobOutput* out : {&generated, &cleaned}) {
        EXPECT_TRUE(is_empty_result(out->result));
        EXPECT_TRUE(out->logged("warn", FOLDER_LOCKED)) << ::testing::PrintToString(out->lines);
    }
    EXPECT_EQ(tree_of(lib.root()), before);
    EXPECT_FALSE(jobtest::generate(request()).path().isEmpty());  // released with the process
}

// A record that names a link outside the mockup's folders (edited, or a run elsewhere) has it
// stay, said in a line; the mockup's own links go.
TEST_F(MockupStore, ARecordClaimsOnlyTheMockupsFolders) {
    const QString mockup = jobtest::generate(request()).path();
    ASSERT_FALSE(mockup.isEmpty());
    const QString programs = lib.path("Programs");
    ASSERT_TRUE(QDir().mkpath(programs));
    write_file(programs + "/tool", "a program");
    ASSERT_TRUE(QFile::link(programs + "/tool", programs + "/tool-link"));
    LinkRecord record = read_link_record(link_record_path_for(mockup));
    record.links.append({programs + "/tool-link", programs + "/tool"});
    write_file(link_record_path_for(mockup), link_record_text(record).toUtf8());

    const JobOutput out = jobtest::cleanup(lib.history_dir());
    EXPECT_TRUE(out.logged("warn", "⚠ mockup_history_2024y05m17d_22h10m03s.links.json lists 1 link(s) outside the music "
                                   "folders of its plays — they stay."))
        << ::testing::PrintToString(out.lines);
    EXPECT_TRUE(QFileInfo(programs + "/tool-link").isSymLink());
    EXPECT_FALSE(QFileInfo(lib.music("Two.mp3")).isSymLink());
    EXPECT_TRUE(QFileInfo(lib.music("mine.mp3")).isSymLink());
}

// A racer keeps swapping a link for a file of the user's and back while the link is removed:
// whatever the order, the user's file is never lost.
TEST(LinkRemoval, AFileSwappedInForTheLinkIsNeverRemoved) {
#ifndef __linux__
    GTEST_SKIP() << "the racer swaps with renameat2";
#else
    QTemporaryDir dir;
    const QString target = dir.filePath("song.mp3"), link = dir.filePath("fake.mp3"), aside = dir.filePath("users.mp3");
    const QByteArray link_bytes = QFile::encodeName(link), aside_bytes = QFile::encodeName(aside);
    write_file(target, "audio");
    const auto holds_users_file = [](const QString& path) {
        return QFileInfo(path).isFile() && !QFileInfo(path).isSymLink() && read_file(path) == "the user's";
    };
    for (int round = 0; round < 100; ++round) {
        write_file(aside, "the user's");
        ASSERT_TRUE(QFile::link(target, link));
        std::atomic<bool> stop = false;
        std::atomic<int> swaps = 0;
        std::thread racer([&] {
            // The link and the user's file trade places, each swap whole.
            while (!stop) {
                ::renameat2(AT_FDCWD, link_bytes.constData(), AT_FDCWD, aside_bytes.constData(), RENAME_EXCHANGE);
                ++swaps;
            }
        });
        while (swaps < 2) std::this_thread::yield();  // the racer is running before the removal starts
        const LinkRemoval removal = remove_link(link, target);
        stop = true;
        racer.join();
        ASSERT_EQ(int(holds_users_file(link)) + int(holds_users_file(aside)), 1)
            << "round " << round << ", outcome " << removal.outcome;
        EXPECT_NE(removal.outcome, LinkRemoval::failed) << removal.reason.toStdString();
        QFile::remove(link);
        QFile::remove(aside);
        ASSERT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList{"song.mp3"});
    }
#endif
}

// Steps the disk refuses, as a folder that refuses would (also for the superuser): a link
// not made gives no tick and is counted; a link that cannot go is counted and keeps its mockup.
TEST_F(MockupStore, RefusedStepsAreSaidAndCounted) {
    set_disk_seam([this](DiskStep step, const QString& path) {
        return step == DiskStep::make_link && path == lib.music("Two.mp3") ? EACCES : 0;
    });
    const JobOutput made = jobtest::generate(request());
    const auto* written = std::get_if<MockupWritten>(&made.result);
    ASSERT_TRUE(written) << ::testing::PrintToString(made.lines);
    EXPECT_EQ(written->links_not_made, 1);
    EXPECT_FALSE(made.logged_start("ok", "\n✓ Done")) << ::testing::PrintToString(made.lines);
    EXPECT_TRUE(made.logged("warn", "⚠ 1 links could not be made"));
    EXPECT_FALSE(QFileInfo(lib.music("Two.mp3")).isSymLink());

    set_disk_seam([this](DiskStep step, const QString& path) {
        return step == DiskStep::remove_link && path == lib.music("One.mp3") ? EACCES : 0;
    });
    const JobOutput cleaned = jobtest::cleanup(lib.history_dir());
    const auto* done = std::get_if<CleanupDone>(&cleaned.result);
    ASSERT_TRUE(done) << ::testing::PrintToString(cleaned.lines);
    EXPECT_EQ(done->links_left, 1);
    EXPECT_TRUE(cleaned.logged("warn", "  ⚠ mockup_history_2024y05m17d_22h10m03s.nml stays: 1 of its links could not be removed"))
        << ::testing::PrintToString(cleaned.lines);
    EXPECT_TRUE(QFileInfo(lib.music("One.mp3")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(written->path));
}

// A mockup that cannot be written (a full disk) takes back its links and its record in
// progress: the folders are as they were, the user's link among them.
TEST_F(MockupStore, AMockupThatCannotBeWrittenLeavesTheTreeAsItWas) {
    const std::map<QString, QString> before = tree_of(lib.root());
    set_disk_seam([](DiskStep step, const QString& path) {
        return step == DiskStep::write_file && path.endsWith(".fakenames.txt") ? ENOSPC : 0;
    });
    const JobOutput out = jobtest::generate(request());
    EXPECT_TRUE(is_empty_result(out.result));
    EXPECT_TRUE(out.logged("normal", "removed the 3 links this run made.")) << ::testing::PrintToString(out.lines);
    EXPECT_EQ(tree_of(lib.root()), before);
}

// A file named like a mockup with neither names nor record beside it is not known to be ours.
TEST_F(MockupStore, AnUnknownMockupFileStays) {
    write_file(lib.history("mockup_notes.nml"), "the user's notes");
    const JobOutput out = jobtest::cleanup(lib.history_dir());
    EXPECT_TRUE(is_empty_result(out.result));
    EXPECT_TRUE(out.logged("normal", "1 file(s) named like a mockup stay, with no names or record beside them: mockup_notes.nml"))
        << ::testing::PrintToString(out.lines);
    EXPECT_EQ(read_file(lib.history("mockup_notes.nml")), "the user's notes");
}

}  // namespace
