// A mockup is written whole or not at all, and never through a link: a disk that refuses the
// mockup, its sidecar or its record, or anything but a regular file at their paths, ends the
// job as a failure before the first link, and leaves an earlier mockup as it was.
#include "core/jobs/generate_job.h"
#include "core/jobs/mockup_disk.h"

#include "core/text/utf8_file.h"
#include "fake_volume.h"
#include "job_test_util.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace quillory;
using jobtest::JobOutput;
using testsupport::FakeVolume;
using testsupport::numbered_files;
using testsupport::read_file;
using testsupport::STAMPED;
using testsupport::write_file;

namespace {

const QByteArray EARLIER_MOCKUP = "<NML>an earlier mockup</NML>";
const QByteArray EARLIER_SIDECAR = "Earlier One\nEarlier Two";

// Three audio files, a history of them, an earlier mockup with its sidecar, and a link that
// the user already has for the first fake name: it points to the same file, but no record
// lists it, so the run leaves it and makes one of its own.
class RefusedWrite : public ::testing::Test {
protected:
    void SetUp() override {
        lib.add_audio(numbered_files(3));
        nml = lib.write_history(numbered_files(3));
        ASSERT_TRUE(QFile::link(lib.music(numbered_files(3).at(0)), lib.music("One.mp3")));
    }

    QString mockup() const { return lib.history_dir() + "/mockup_" + STAMPED; }
    QString sidecar() const { return sidecar_path_for(mockup()); }
    void write_earlier_mockup() const {
        write_file(mockup(), EARLIER_MOCKUP);
        write_file(sidecar(), EARLIER_SIDECAR);
    }

    JobOutput generate() const {
        GenerateRequest r;
        r.nml_path = nml;
        r.names.method = NameMethod::auto_generate;
        r.edited_names = QStringList{"One", "Two", "Three"};
        r.mockup.tracks = 3;
        return jobtest::generate(r);
    }

    // What a refused run must look like: a failure said once, no success, none of its three
    // links left, the user's link kept.
    void expect_failed_run(const JobOutput& out, const QString& reason_start) const {
        EXPECT_TRUE(is_empty_result(out.result));
        EXPECT_TRUE(out.logged_start("warn", reason_start)) << ::testing::PrintToString(out.lines);
        EXPECT_FALSE(out.logged_start("ok", "\n✓ Done"));
        EXPECT_FALSE(out.logged_start("path", "-> "));
        EXPECT_FALSE(QFileInfo(lib.music("One (2).mp3")).isSymLink());
        EXPECT_FALSE(QFileInfo(lib.music("Two.mp3")).isSymLink());
        EXPECT_FALSE(QFileInfo(lib.music("Three.mp3")).isSymLink());
        EXPECT_EQ(QFileInfo(lib.music("One.mp3")).symLinkTarget(), lib.music(numbered_files(3).at(0)));
    }

    FakeVolume lib;
    QString nml;
};

TEST_F(RefusedWrite, AFolderInTheSidecarsOrRecordsPlaceFailsTheJobAndKeepsTheEarlierMockup) {
    for (const QString& blocked : {sidecar(), link_record_path_for(mockup())}) {
        SCOPED_TRACE(blocked.toStdString());
        write_file(mockup(), EARLIER_MOCKUP);
        ASSERT_TRUE(QDir().mkpath(blocked));
        const JobOutput out = generate();
        expect_failed_run(out, "⚠ " + blocked + " is not a regular file — nothing generated.");
        EXPECT_EQ(read_file(mockup()), EARLIER_MOCKUP);
        EXPECT_TRUE(QFileInfo(blocked).isDir());
        EXPECT_EQ(QDir(lib.history_dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{STAMPED, QFileInfo(blocked).fileName(), "mockup_" + STAMPED}));
        ASSERT_TRUE(QDir(blocked).removeRecursively());
    }
}

// A link at any of the three paths, to a file of the user's or to nowhere: nothing is written
// through it, nothing made beside it.
TEST_F(RefusedWrite, ALinkAtAMockupsPathIsNeverWrittenThrough) {
    const QString users = lib.history_dir() + "/../users-notes.txt";
    for (const QString& at : {mockup(), sidecar(), link_record_path_for(mockup())}) {
        for (const bool dangling : {false, true}) {
            SCOPED_TRACE(at.toStdString() + (dangling ? " (dangling)" : ""));
            if (!dangling) write_file(users, "the user's own");
            ASSERT_TRUE(QFile::link(users, at));
            const JobOutput out = generate();
            expect_failed_run(out, "⚠ " + at + " is a symbolic link — nothing generated.");
            EXPECT_EQ(QFileInfo::exists(users), !dangling);
            if (!dangling) {
                EXPECT_EQ(read_file(users), "the user's own");
            }
            EXPECT_EQ(QDir(lib.history_dir()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                      (QStringList{STAMPED, QFileInfo(at).fileName()}));
            ASSERT_TRUE(QFile::remove(at));
            QFile::remove(users);
        }
    }
}

TEST_F(RefusedWrite, AReadOnlyHistoryFolderFailsTheJob) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not block the superuser";
    write_earlier_mockup();
    ASSERT_TRUE(QFile::setPermissions(lib.history_dir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const JobOutput out = generate();
    QFile::setPermissions(lib.history_dir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    expect_failed_run(out, "Error: cannot write ");
    EXPECT_EQ(read_file(mockup()), EARLIER_MOCKUP);
    EXPECT_EQ(read_file(sidecar()), EARLIER_SIDECAR);
}

// The history folder on a small file system of its own that is full when the mockup is
// written. Mounting needs the superuser.
TEST_F(RefusedWrite, AFullDiskFailsTheJobAndLeavesNoPartOfTheNewMockup) {
    const QByteArray history = read_file(nml);
    const QString folder = lib.history_dir();
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(folder)};
    write_file(nml, history);
    write_earlier_mockup();
    // Filled to the last byte, so that the new files cannot be written.
    QFile filler(folder + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {}
    filler.close();

    const JobOutput out = generate();
    expect_failed_run(out, "Error: cannot write ");
    EXPECT_TRUE(std::any_of(out.lines.begin(), out.lines.end(), [](const std::string& l) {
        return l.rfind("warn|Error: cannot write ", 0) == 0 && l.ends_with(": No space left on device");
    })) << ::testing::PrintToString(out.lines);
    EXPECT_EQ(read_file(mockup()), EARLIER_MOCKUP);
    EXPECT_EQ(read_file(sidecar()), EARLIER_SIDECAR);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"filler", STAMPED, "mockup_history_2024y05m17d_22h10m03s.fakenames.txt", "mockup_" + STAMPED}));
}

TEST(WriteFilesBeside, EveryFileIsWrittenOnlyWhenAllCanBe) {
    QTemporaryDir dir;
    const QString first = dir.filePath("first.txt");
    const QString blocked = dir.filePath("blocked");
    write_file(first, "old");
    ASSERT_TRUE(QDir().mkpath(blocked));
    EXPECT_THROW(write_files_beside({{first, "new"}, {blocked, "text"}}), std::runtime_error);
    EXPECT_EQ(read_file(first), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"blocked", "first.txt"}));

    write_files_beside({{first, "né"}, {dir.filePath("second.txt"), "zwei"}});
    EXPECT_EQ(read_file(first), "n\xC3\xA9");
    EXPECT_EQ(read_file(dir.filePath("second.txt")), "zwei");
}

// A refused write leaves nothing open, and no file on its way in.
TEST(WriteFilesBeside, ARefusedWriteLeavesNoFileOpen) {
    QTemporaryDir dir;
    const auto open_files = [] { return QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(); };
    ASSERT_TRUE(QDir().mkpath(dir.filePath("blocked")));
    const qsizetype before = open_files();
    EXPECT_THROW(write_files_beside({{dir.filePath("first.txt"), "text"}, {dir.filePath("blocked"), "text"}}), std::runtime_error);
    EXPECT_EQ(open_files(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"blocked"});
}

// A disk with room for part of a file takes the part and says nothing: only writing the rest
// again brings its refusal. Mounting needs the superuser.
TEST(WriteFilesBeside, AShortWriteIsContinuedUntilTheDiskRefuses) {
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    if (::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a small file system here";
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{folder};
    // Full, then two pages freed: a write of 40,000 bytes gets 8,192 of them.
    QFile filler(dir.filePath("filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {}
    ASSERT_TRUE(filler.resize(filler.size() - 8192));
    filler.close();

    const QString path = dir.filePath("mockup.nml");
    try {
        write_files_beside({{path, QString(40000, QLatin1Char('a'))}});
        ADD_FAILURE() << "written";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "cannot write " + path + ": No space left on device");
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"filler"});
}

}  // namespace
