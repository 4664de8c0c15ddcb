/*
 * Checks how the app asks pgrep whether Lexicon runs, how a mockup is opened in Sablewick, and how
 * the real launcher reports a program's end. The probe tests vary what pgrep does and compare the
 * yes or no with the failure text beside it. The Sablewick tests swap functions in the shared
 * desktop_seam() and put the saved copy back, because the last test needs the real launcher from
 * the same object.
 */
#include "app/desktop/desktop.h"

#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillory::ui;

using testsupport::FakePgrep;

TEST(LexiconProbe, FollowsTheExitStatusOfPgrep) {
    {
        // Status 0 comes only for the arguments "-x Lexicon"; others give 3, so a true answer
        // proves the arguments as well.
        FakePgrep fake("[ \"$1\" = -x ] && [ \"$2\" = Lexicon ] && exit 0; exit 3");
        EXPECT_TRUE(LexiconProbe().running());
    }
    {
        FakePgrep fake("exit 1");
        LexiconProbe probe;
        EXPECT_FALSE(probe.running());
        EXPECT_FALSE(probe.failure().has_value());  // no such process is an answer
    }
    {
        FakePgrep fake("exit 2");
        LexiconProbe probe;
        // Statuses 1 and 2 both read as not running; only failure() tells a plain no from a pgrep
        // that went wrong.
        EXPECT_FALSE(probe.running());
        EXPECT_EQ(probe.failure(), "pgrep failed with exit status 2");
    }
}

TEST(LexiconProbe, AHangingPgrepCountsAsNotRunning) {
    // With exec the sleep takes the shell's place, so the process that hangs is the shell's own
    // and not a child of it.
    FakePgrep fake("exec sleep 30");
    LexiconProbe probe;
    EXPECT_FALSE(probe.running());
    EXPECT_EQ(probe.failure(), "pgrep gave no answer within 2 seconds");
}

TEST(LexiconProbe, AMissingPgrepCountsAsNotRunning) {
    QTemporaryDir empty;
    // PATH names only an empty folder, so the start itself fails and there is no exit status to
    // report.
    testsupport::ScopedEnv path("PATH", empty.path().toUtf8());
    LexiconProbe probe;
    EXPECT_FALSE(probe.running());
    EXPECT_EQ(probe.failure(), "pgrep could not be started");
}

TEST(OpenInSablewick, FallsBackToTheFileAddressWhenNoLauncherStarts) {
    DesktopSeam saved = desktop_seam();
    QStringList started, warned;
    QList<QUrl> opened;
    desktop_seam().launch = [&](const QString& program, const QStringList& args, std::function<void(const Launched&)> done) {
        started << program + " " + args.join(' ');
        // Calling done before returning runs the fallback inside open_in_sablewick, so the lists
        // can be checked without an event loop.
        done(Launched{false, "cannot start"});
    };
    desktop_seam().open_url = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    open_in_sablewick("/Users/dj/History/mockup_a b#1.nml", [&](const QString& message) { warned << message; });
    // Restored before the checks: a failing ASSERT returns early, and the lambdas refer to locals
    // of this test.
    desktop_seam() = saved;
    EXPECT_TRUE(warned.isEmpty());

#ifdef Q_OS_MACOS
    EXPECT_EQ(started, QStringList{"open -a Sablewick /Users/dj/History/mockup_a b#1.nml"});
#else
    EXPECT_TRUE(started.isEmpty());
#endif
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), "file");
    // The space and the # must survive the trip through the URL; read as a fragment mark, the #
    // would cut off "1.nml".
    EXPECT_EQ(opened[0].toLocalFile(), "/Users/dj/History/mockup_a b#1.nml");
}

// Whatever keeps the mockup from opening is told in the window's words.
TEST(OpenInSablewick, EveryFailureIsTold) {
    DesktopSeam saved = desktop_seam();
    QStringList warned;
    const auto warn = [&](const QString& message) { warned << message; };
    desktop_seam().open_url = [](const QUrl&) { return false; };
    desktop_seam().launch = [](const QString&, const QStringList&, std::function<void(const Launched&)> done) {
        done(Launched{false, "cannot start"});
    };
    open_in_sablewick("/h/mockup_a.nml", warn);
    EXPECT_EQ(warned, QStringList{"Sablewick is not installed (or could not start): no program opens /h/mockup_a.nml."});
#ifdef Q_OS_MACOS
    // Sablewick missing: open starts, then fails with its own words.
    warned.clear();
    desktop_seam().launch = [](const QString&, const QStringList&, std::function<void(const Launched&)> done) {
        done(Launched{true, "Unable to find application named 'Sablewick'"});
    };
    open_in_sablewick("/h/mockup_a.nml", warn);
    EXPECT_EQ(warned, QStringList{"Sablewick is not installed (or could not start): "
                                  "Unable to find application named 'Sablewick'"});
#endif
    desktop_seam() = saved;
}

// The real launcher: a program that fails says how, one that cannot start says so.
TEST(DesktopSeam, LaunchTellsHowTheProgramEnded) {
    QList<Launched> heard;
    const auto done = [&](const Launched& l) { heard << l; };
    desktop_seam().launch("sh", {"-c", "echo 'no such app' >&2; exit 1"}, done);
    desktop_seam().launch("sh", {"-c", "exit 4"}, done);
    desktop_seam().launch("sh", {"-c", "exit 0"}, done);
    desktop_seam().launch("/nonexistent/program", {}, done);
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 4; }, 10000));
    QStringList told;
    for (const Launched& l : heard) told << QString(l.started ? "started: " : "not started: ") + l.failure;
    // The four programs may end in any order; sorting puts "not started" first and makes the rest
    // comparable.
    told.sort();
    EXPECT_TRUE(told[0].startsWith("not started: "));
    // The prefix "not started: " is 13 characters long; what follows must merely not be empty.
    EXPECT_FALSE(told[0].mid(13).isEmpty());
    // Words on stderr win over the exit status: the first program ended with 1 but is told as "no
    // such app".
    EXPECT_EQ(told.mid(1), (QStringList{"started: ", "started: it ended with exit status 4", "started: no such app"}));
}
