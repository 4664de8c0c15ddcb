#include "app/desktop.h"

#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillory::ui;

namespace {

// Puts a fake `pgrep` first on PATH for one test.
class FakePgrep {
public:
    explicit FakePgrep(const QByteArray& body)
        : path_env_("PATH", (dir_.path() + ":" + qgetenv("PATH")).toUtf8()) {
        const QString file = dir_.filePath("pgrep");
        testsupport::write_file(file, "#!/bin/sh\n" + body + "\n");
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    QTemporaryDir dir_;
    testsupport::ScopedEnv path_env_;
};

}  // namespace

TEST(LexiconProbe, FollowsTheExitStatusOfPgrep) {
    {
        FakePgrep fake("[ \"$1\" = -x ] && [ \"$2\" = Lexicon ] && exit 0; exit 3");
        EXPECT_TRUE(is_lexicon_running());
    }
    {
        FakePgrep fake("exit 1");
        EXPECT_FALSE(is_lexicon_running());
    }
}

TEST(LexiconProbe, AHangingPgrepCountsAsNotRunning) {
    FakePgrep fake("exec sleep 30");
    EXPECT_FALSE(is_lexicon_running());
}

TEST(LexiconProbe, AMissingPgrepCountsAsNotRunning) {
    QTemporaryDir empty;
    testsupport::ScopedEnv path("PATH", empty.path().toUtf8());
    EXPECT_FALSE(is_lexicon_running());
}

TEST(OpenInSablewick, FallsBackToTheFileAddressWhenNoLauncherStarts) {
    DesktopSeam saved = desktop_seam();
    QStringList started;
    QList<QUrl> opened;
    desktop_seam().start_detached = [&](const QString& program, const QStringList& args) {
        started << program + " " + args.join(' ');
        return false;
    };
    desktop_seam().open_url = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    open_in_sablewick("/Users/dj/History/mockup_a b#1.nml");
    desktop_seam() = saved;

#ifdef Q_OS_MACOS
    EXPECT_EQ(started, QStringList{"open -a Sablewick /Users/dj/History/mockup_a b#1.nml"});
#else
    EXPECT_TRUE(started.isEmpty());
#endif
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), "file");
    EXPECT_EQ(opened[0].toLocalFile(), "/Users/dj/History/mockup_a b#1.nml");
}
