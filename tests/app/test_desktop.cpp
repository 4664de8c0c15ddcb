/*
 * Checks the probe that asks pgrep whether a program runs, the opening of a mockup, and the
 * launcher behind it. The probe meets either the real pgrep, with a process started here, or a
 * FakePgrep whose shell script picks the exit status. The opening tests swap functions in the
 * shared desktop_seam() for lambdas that record calls or fail, and put a saved copy back before
 * they end. The last test runs real programs through system_desktop().launch and compares what
 * each reports.
 */
#include "app/desktop/desktop.h"

#include "test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillory::ui;

using testsupport::FakePgrep;

namespace {

// These tests are about answers, not about time: the limit is long enough for any loaded machine.
constexpr int GENEROUS_MS = testsupport::WAIT_BOUND_MS;

// A copy of sleep under a name no other process has (pgrep matches at most 15 characters).
class NamedProcess {
public:
    // The name has at most 13 characters: "qly", up to five digits, a dash and four hex digits.
    // Process id 1234567 and random number 255 give "qly34567-00ff".
    NamedProcess()
        : name_(QStringLiteral("qly%1-%2")
                    .arg(QCoreApplication::applicationPid() % 100000)
                    .arg(QRandomGenerator::global()->bounded(0x10000), 4, 16, QLatin1Char('0'))) {
        const QString program = dir_.filePath(name_);
        EXPECT_TRUE(QFile::copy(QStandardPaths::findExecutable("sleep"), program));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
        process_.start(program, {"600"});
        EXPECT_TRUE(process_.waitForStarted(GENEROUS_MS)) << process_.errorString().toStdString();
    }
    ~NamedProcess() { stop(); }
    // Waiting after the kill matters: until the process has ended, a later pgrep could still find
    // it. The destructor may call this a second time, which then does nothing.
    void stop() {
        process_.kill();
        process_.waitForFinished(GENEROUS_MS);
    }
    const QString& name() const { return name_; }

private:
    // Declared first, so destroyed last: the directory with the running copy goes only after
    // process_.
    QTemporaryDir dir_;
    QString name_;
    QProcess process_;
};

}  // namespace

// The probe's own process, set up here: found by its exact name only, and not once it ended.
TEST(PgrepProbe, FindsAProcessByItsExactName) {
    NamedProcess process;
    EXPECT_TRUE(PgrepProbe(process.name(), GENEROUS_MS).running()) << process.name().toStdString();
    // Near misses, for "qly34567-00ff": "QLY34567-00FF", "qly34567-00f" and "ly34567-00ff". The
    // last two are parts of the real name, so a plain substring match would find them.
    for (const QString& other : {process.name().toUpper(), process.name().chopped(1), process.name().mid(1)}) {
        PgrepProbe probe(other, GENEROUS_MS);
        EXPECT_FALSE(probe.running()) << other.toStdString();
        EXPECT_FALSE(probe.failure().has_value()) << other.toStdString();  // no such process is an answer
    }
    process.stop();
    EXPECT_FALSE(PgrepProbe(process.name(), GENEROUS_MS).running());
}

TEST(PgrepProbe, FollowsTheExitStatusOfPgrep) {
    struct Case {
        QByteArray pgrep;
        bool running;
        std::optional<QString> failure;
    };
    // The first script exits with 0 only when its arguments are "-x Lexicon"; anything else ends
    // in status 3 and fails the case. Status 1 is pgrep's normal "nothing matched", so it carries
    // no failure, while 2 does.
    const Case cases[] = {
        {"[ \"$1 $2\" = \"-x Lexicon\" ] && exit 0; exit 3", true, std::nullopt},
        {"exit 1", false, std::nullopt},
        {"exit 2", false, "pgrep failed with exit status 2"},
    };
    for (const Case& c : cases) {
        FakePgrep fake(c.pgrep);
        PgrepProbe probe(LEXICON_PROCESS, GENEROUS_MS);
        EXPECT_EQ(probe.running(), c.running) << c.pgrep.toStdString();
        EXPECT_EQ(probe.failure(), c.failure) << c.pgrep.toStdString();
    }
}

// The window's own probe asks pgrep for Lexicon by its exact name.
TEST(PgrepProbe, TheSystemsProbeLooksForLexicon) {
    QTemporaryDir dir;
    // The script writes down its arguments, then exits with 1, so the probe also gets a regular
    // "not running".
    FakePgrep fake("echo \"$@\" > '" + dir.filePath("args").toUtf8() + "'; exit 1");
    EXPECT_FALSE(system_desktop().probe_lexicon()->running());
    EXPECT_EQ(testsupport::read_file(dir.filePath("args")), "-x Lexicon\n");
}

TEST(PgrepProbe, AHangingPgrepCountsAsNotRunning) {
    // With exec, sleep takes the place of the shell, so ending the script's process ends the sleep
    // too and leaves no child behind.
    FakePgrep fake("exec sleep 30");
    // No limit is passed here, so the default applies, the 2 seconds named in the failure text.
    PgrepProbe probe(LEXICON_PROCESS);
    EXPECT_FALSE(probe.running());
    EXPECT_EQ(probe.failure(), "pgrep gave no answer within 2 seconds");
}

TEST(PgrepProbe, AMissingPgrepCountsAsNotRunning) {
    QTemporaryDir empty;
    testsupport::ScopedEnv path("PATH", empty.path().toUtf8());
    PgrepProbe probe(LEXICON_PROCESS);
    EXPECT_FALSE(probe.running());
    EXPECT_EQ(probe.failure(), "pgrep could not be started");
}

// The window takes the answer when it comes: once, when pgrep ends or the limit is over.
TEST(PgrepProbe, TellsOnceWhenTheAnswerIsThere) {
    struct Case {
        QByteArray pgrep;
        int limit_ms;
        bool running;
        std::optional<QString> failure;
    };
    // The last case has a limit of 500 ms against a sleep of 30 s, so the limit ends it, and the
    // text gives it as 0.5 seconds.
    const Case cases[] = {
        {"exit 0", GENEROUS_MS, true, std::nullopt},
        {"exit 1", GENEROUS_MS, false, std::nullopt},
        {"exec sleep 30", 500, false, "pgrep gave no answer within 0.5 seconds"},
    };
    for (const Case& c : cases) {
        FakePgrep fake(c.pgrep);
        PgrepProbe probe(LEXICON_PROCESS, c.limit_ms);
        int told = 0;
        probe.when_answered([&] { ++told; });
        ASSERT_TRUE(testsupport::waited_for("the answer to " + c.pgrep.toStdString(), [&] { return told > 0; }));
        EXPECT_EQ(probe.running(), c.running) << c.pgrep.toStdString();
        EXPECT_EQ(probe.failure(), c.failure) << c.pgrep.toStdString();
        // Gives a second notice that is still queued the chance to arrive before the count is
        // checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(told, 1) << c.pgrep.toStdString();
    }
}

TEST(OpenInSablewick, FallsBackToTheFileAddressWhenNoLauncherStarts) {
    DesktopSeam saved = desktop_seam();
    QStringList started, warned;
    QList<QUrl> opened;
    desktop_seam().launch = [&](const QString& program, const QStringList& args, std::function<void(const Launched&)> done) {
        started << program + " " + args.join(' ');
        done(Launched{false, "cannot start"});
    };
    desktop_seam().open_url = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    open_in_sablewick("/Users/dj/History/mockup_a b#1.nml", [&](const QString& message) { warned << message; });
    // Put back before the ASSERT below, which leaves the test on failure; the lambdas refer to
    // locals that end with it.
    desktop_seam() = saved;
    EXPECT_TRUE(warned.isEmpty());

#ifdef Q_OS_MACOS
    EXPECT_EQ(started, QStringList{"open -a Sablewick /Users/dj/History/mockup_a b#1.nml"});
#else
    EXPECT_TRUE(started.isEmpty());
#endif
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), "file");
    // The space and the "#" must survive the trip through the address: unescaped, "#1.nml" would
    // be read as a fragment and cut from the path.
    EXPECT_EQ(opened[0].toLocalFile(), "/Users/dj/History/mockup_a b#1.nml");
}

// Whatever keeps the mockup from opening is told in the window's words.
TEST(OpenInSablewick, EveryFailureIsTold) {
    DesktopSeam saved = desktop_seam();
    QStringList warned;
    const auto warn = [&](const QString& message) { warned << message; };
    // With the launcher failing as well, no way to open the file is left, so exactly one warning
    // is due.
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
    const auto launch = system_desktop().launch;
    launch("sh", {"-c", "echo 'no such app' >&2; exit 1"}, done);
    launch("sh", {"-c", "exit 4"}, done);
    launch("sh", {"-c", "exit 0"}, done);
    launch("/nonexistent/program", {}, done);
    ASSERT_TRUE(testsupport::waited_for("four ends", [&] { return heard.size() == 4; })) << heard.size() << " told";
    QStringList told;
    for (const Launched& l : heard) told << QString(l.started ? "started: " : "not started: ") + l.failure;
    // The four programs may end in any order, so the lines are sorted: "not started" comes before
    // "started", and an empty failure before "it ended" and "no such app".
    told.sort();
    EXPECT_TRUE(told[0].startsWith("not started: "));
    // 13 is the length of "not started: ". The reason after it depends on the system, so it only
    // has to be there.
    EXPECT_FALSE(told[0].mid(13).isEmpty());
    // A program's own error output, without its line end, takes precedence over the exit status; a
    // silent failure is told by its status.
    EXPECT_EQ(told.mid(1), (QStringList{"started: ", "started: it ended with exit status 4", "started: no such app"}));
}
