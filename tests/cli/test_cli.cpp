// quillory-cli end to end: a real process on a fake volume tree in a temporary folder.
#include "fake_volume.h"
#include "history_builder.h"
#include "core/history/history_reading.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::numbered_files;
using testsupport::read_file;
using testsupport::STAMPED;
using testsupport::write_file;

namespace {

// What one run of the program left behind. The tests compare exit_code with 0 (done), 1 (failed),
// 2 (bad command line) and 3 (done with parts missing).
struct CliRun {
    // Starts at -1, which no test expects, so the empty result of a killed run fails the status
    // checks that follow as well.
    int exit_code = -1;
    QByteArray out, err;
};

// A history of five tracks (or as many as asked) whose audio files exist, on a fake volume.
class CliLibrary : public testsupport::FakeVolume {
public:
    // The audio files and the history come from the same numbered list, so each play has its file
    // on disk. The default of five fits the five-line name lists and the "--tracks 5" that many
    // tests pass.
    explicit CliLibrary(int tracks = 5) {
        add_audio(numbered_files(tracks));
        write_history(numbered_files(tracks));
    }
    QString nml() const { return history(STAMPED); }
    // Names of the symbolic links in the music folder, sorted, so that a test can compare the
    // whole list at once. The audio files themselves are left out, which is why an empty list
    // means that no link was made or that all are gone.
    QStringList links() const {
        QStringList out;
        // QDir::System is needed besides QDir::Files: without it Qt leaves out a link whose target
        // is missing, and a dangling link left by a run would go unnoticed.
        for (const QFileInfo& info : QDir(music()).entryInfoList(QDir::Files | QDir::System, QDir::Name))
            if (info.isSymbolicLink()) out.append(info.fileName());
        return out;
    }
    // Lists files of every extension, so the text and JSON files written beside a mockup count
    // too. Folders, pipes and devices do not appear; a test that must rule out a folder left
    // behind has to list the directory itself.
    QStringList history_files() const { return QDir(history_dir()).entryList(QDir::Files, QDir::Name); }

    // Runs quillory-cli with the extra environment; a run that outlasts time_limit_ms is killed
    // and fails the test.
    CliRun cli(const QStringList& args, const QList<std::pair<QString, QString>>& extra_env = {},
               int time_limit_ms = 60000) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The order matters. The test's volume root replaces an inherited one, then a seed from
        // the caller's shell is dropped, since it would change or even refuse runs that expect
        // none. The extra variables come last, so that a test can still set QUILLORY_SEED for
        // itself.
        env.insert("QUILLORY_VOLUME_ROOT", volume_root());
        env.remove("QUILLORY_SEED");
        for (const auto& [name, value] : extra_env) env.insert(name, value);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QUILLORY_CLI), args);
        const bool finished = p.waitForFinished(time_limit_ms);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
        // stand in a function that returns a CliRun. The early return below does that work.
        EXPECT_TRUE(finished) << "still running after " << time_limit_ms << " ms: " << args.join(' ').toStdString();
        if (!finished) {
            // The killed process is waited for, so that it has ended before QProcess is destroyed
            // and before the test goes on to look at the folders.
            p.kill();
            p.waitForFinished();
            return {};
        }
        // After a crash the exit code means nothing, so the kind of exit is checked before the
        // code is handed on.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
    }
};

}  // namespace

TEST(Cli, UsageErrorsExitWithTwoAndPointToHelp) {
    CliLibrary s;
    // A real file with names, so that the case with --names-file and --clean-first can fail for
    // the option that preview does not take and not for a missing list.
    const QString names = s.add_file("names.txt", "A\nB\n");
    // Each case breaks one rule: a missing or surplus argument, a value out of range or of the
    // wrong form, or an option that belongs to another command. The seed 18446744073709551616 is 2
    // to the power of 64, one more than an unsigned 64-bit number can hold.
    const QList<QStringList> cases = {
        {},
        {"frobnicate", s.nml()},
        {"preview"},
        {"preview", s.nml(), s.nml()},
        {"preview", s.nml(), "--tracks", "0"},
        {"preview", s.nml(), "--tracks"},
        {"preview", s.nml(), "--method", "nope"},
        {"preview", s.nml(), "--method", "txt_custom"},
        {"preview", s.nml(), "--names-file", names, "--clean-first"},
        {"generate", s.nml(), "--date", "2023/12/31"},
        {"generate", s.nml(), "--start-nudge", "five"},
        {"generate", s.nml(), "--cross=yes"},
        {"cleanup", s.history_dir(), "--method", "auto"},
        {"preview", s.nml(), "--seed", "x"},
        {"preview", s.nml(), "--seed", "-1"},
        {"generate", s.nml(), "--seed", "18446744073709551616"},
        {"generate", s.nml(), "--seed"},
        {"cleanup", s.history_dir(), "--seed", "1"},
    };
    for (const QStringList& args : cases) {
        const CliRun r = s.cli(args);
        EXPECT_EQ(r.exit_code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << args.join(' ').toStdString();
        // Without any argument the usage itself is printed; every other case gets its own message
        // and then the pointer to --help.
        EXPECT_TRUE(r.err.contains(args.isEmpty() ? "usage:" : "run quillory-cli --help for the usage.\n"))
            << args.join(' ').toStdString();
    }
    // A seed from the environment is held to the same rule as the option: "12ab" is refused as a
    // whole and not read as 12.
    const CliRun bad_env = s.cli({"preview", s.nml(), "--method", "auto"}, {{"QUILLORY_SEED", "12ab"}});
    EXPECT_EQ(bad_env.exit_code, 2);
    EXPECT_TRUE(bad_env.err.contains("QUILLORY_SEED needs a whole number")) << bad_env.err.toStdString();
    // Several of the cases were generate or cleanup commands, so this shows that a bad command
    // line is refused before the disk is touched.
    EXPECT_TRUE(s.links().isEmpty());
    EXPECT_EQ(s.history_files(), QStringList{STAMPED});
}

// A mockup of a file without the history extension could never be found by the clean-up.
TEST(Cli, PreviewAndGenerateTakeOnlyNmlFiles) {
    CliLibrary s;
    // The refused files get the content of a valid history, so the name alone can be the reason
    // for the refusal.
    const QByteArray history = read_file(s.nml());
    const QString names = s.add_file("names.txt", "A\nB\nC\nD\nE\n");
    // Near misses of the extension: another one, the right one in the middle, none at all, one
    // letter short, and the bare word without a dot.
    for (const QString& name : QStringList{"set.xml", "set.nml.txt", "set", "set.nm", "nml"}) {
        const QString path = s.add_file("History/" + name, history);
        for (const QString& command : QStringList{"preview", "generate"}) {
            SCOPED_TRACE((command + " " + name).toStdString());
            const CliRun r = s.cli({command, path, "--method", "auto"});
            EXPECT_EQ(r.exit_code, 2);
            EXPECT_TRUE(r.out.isEmpty());
            EXPECT_TRUE(r.err.startsWith("quillory-cli: not an .nml file.\n")) << r.err.toStdString();
        }
        // Removed after each round, so that the listing below holds nothing but the original
        // history unless a run wrote something.
        QFile::remove(path);
    }
    EXPECT_EQ(s.history_files(), QStringList{STAMPED});
    EXPECT_TRUE(s.links().isEmpty());

    // Any case of the extension will do, as in the window.
    const QString upper = s.add_file("History/SET.NmL", history);
    // The mockup keeps the spelling of the source's name: SET.NmL becomes mockup_SET.NmL, with the
    // extension's case unchanged.
    const CliRun r = s.cli({"generate", upper, "--edited-names", names, "--tracks", "5"});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, (s.history_dir() + "/mockup_SET.NmL\n").toUtf8());
}

// A wait on a service is an event of its own: an object in the JSON log, nothing more in the
// plain one, where the asking line says it.
TEST(Cli, AWaitOnAServiceIsAnObjectOfTheJsonLog) {
    CliLibrary s;
    // Nothing listens there: the request fails at once and the names fall back.
    const QList<std::pair<QString, QString>> service{{"ANTHROPIC_API_KEY", "sk-test"},
                                                     {"QUILLORY_ANTHROPIC_URL", "http://127.0.0.1:9"}};
    const CliRun plain = s.cli({"preview", s.nml(), "--method", "claude"}, service);
    // A failed request is no failed run: the names come from the fallback and the status stays 0.
    EXPECT_EQ(plain.exit_code, 0) << plain.err.toStdString();
    // The failure follows the asking line directly, which proves that the plain log has no line
    // for the wait between them.
    EXPECT_TRUE(plain.err.startsWith("asking Claude for fake names...\nClaude failed")) << plain.err.toStdString();

    const CliRun json = s.cli({"preview", s.nml(), "--method", "claude", "--log-json"}, service);
    const QList<QByteArray> lines = json.err.trimmed().split('\n');
    ASSERT_GE(lines.size(), 2);
    // ordered_json keeps the keys in the order they were written, so these comparisons hold the
    // program to the order of the keys as well as to their values.
    EXPECT_EQ(nlohmann::ordered_json::parse(lines[0].toStdString()),
              (nlohmann::ordered_json{{"tag", "normal"}, {"text", "asking Claude for fake names..."}}));
    EXPECT_EQ(nlohmann::ordered_json::parse(lines[1].toStdString()),
              (nlohmann::ordered_json{{"event", "waiting"}, {"service", "Claude"}, {"cancellable", true}}));
}

TEST(Cli, PreviewPrintsNamesAndLogsOnStderr) {
    CliLibrary s;
    // Three names for a history of five tracks: the preview prints the three and does not fill up
    // the rest, as a generation does.
    const QString names = s.add_file("names.txt", "Alpha\nBeta\nGamma\n");
    const CliRun r = s.cli({"preview", s.nml(), "--method", "txt_custom", "--names-file", names});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "Alpha\nBeta\nGamma\n");
    EXPECT_TRUE(r.err.contains("3 names generated")) << r.err.toStdString();

    const CliRun json = s.cli({"preview", s.nml(), "--method", "txt_custom", "--names-file", names, "--log-json"});
    // The option changes the form of the log on stderr and must leave the names on stdout as they
    // were.
    EXPECT_EQ(json.out, r.out);
    const QList<QByteArray> lines = json.err.trimmed().split('\n');
    ASSERT_FALSE(lines.isEmpty());
    bool found = false;
    for (const QByteArray& line : lines) {
        const nlohmann::ordered_json object = nlohmann::ordered_json::parse(line.toStdString());  // throws on bad JSON
        ASSERT_TRUE(object.is_object());
        // Exactly two members, tag first. This holds for every line here because the method asks
        // no service; a wait would add an object with three members, the first of them "event".
        ASSERT_EQ(object.size(), 2u);
        EXPECT_EQ(object.begin().key(), "tag");
        ASSERT_TRUE(object["tag"].is_string() && object["text"].is_string());
        found = found || (object["tag"] == "ok" && object["text"].get<std::string>().find("3 names generated") != std::string::npos);
    }
    EXPECT_TRUE(found) << json.err.toStdString();

    // Status 1 and not 2: the command line is well formed, and the fault shows up when the list is
    // to be read.
    const CliRun missing = s.cli({"preview", s.nml(), "--method", "txt_custom", "--names-file", s.root() + "/none.txt"});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_TRUE(missing.err.contains("txt not found: ")) << missing.err.toStdString();
}

TEST(Cli, GenerateWithEditedNamesDateAndNudge) {
    CliLibrary s;
    // A byte order mark, spaces around names, a Windows line end and two blank lines. The first
    // five lines belong to the five tracks: One, blank, Two, blank, Three. Tracks 2 and 4
    // therefore have no name, and Four and Five lie beyond the last track and are not used.
    const QString edited = s.add_file("edited.txt", "\xEF\xBB\xBF  One\n\nTwo  \r\n   \nThree\nFour\nFive\n");
    const CliRun r = s.cli({"generate", s.nml(), "--edited-names", edited, "--tracks", "5", "--date", "2023-12-31",
                            "--start-nudge", "-5"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    // Both options show in the name: the date turns 2024y05m17d into 2023y12m31d, and the nudge of
    // -5 minutes turns 22h10m03s into 22h05m03s.
    const QString mockup = s.history_dir() + "/mockup_history_2023y12m31d_22h05m03s.nml";
    EXPECT_EQ(r.out, mockup.toUtf8() + "\n");
    EXPECT_TRUE(r.err.contains("Start nudge: -5min")) << r.err.toStdString();
    // A blank line keeps its place: its track gets a fill-up name, the next line the next track.
    EXPECT_TRUE(r.err.contains("⚠ 2 of 5 tracks had no name — they get fill-up names.")) << r.err.toStdString();
    EXPECT_EQ(read_file(s.history_dir() + "/mockup_history_2023y12m31d_22h05m03s.fakenames.txt"),
              "One\nDaft Pank - One More Tim\nTwo\nDaft Pank - Harder Butter Faster Stronger\nThree");
    // The nudge reaches the plays too: the first start, 72000 seconds, moves back by 5 × 60 = 300
    // to 71700.
    EXPECT_EQ(quillory::start_times(QString::fromUtf8(read_file(mockup))).first(), 72000 - 300);
    EXPECT_EQ(s.links(), (QStringList{"Daft Pank - Harder Butter Faster Stronger.mp3", "Daft Pank - One More Tim.mp3",
                                      "One.mp3", "Three.mp3", "Two.mp3"}));
}

TEST(Cli, BlankEditedNamesFileFallsBackToTheMethodWithAWarning) {
    CliLibrary s;
    // Nothing but white space on every line. A file with at least one name would have its gaps
    // filled up; one without any is set aside, and the names come from --method.
    const QString blank = s.add_file("blank.txt", "\n   \n\t\n");
    const QString list = s.add_file("names.txt", "L1\nL2\nL3\nL4\nL5\n");
    const CliRun r = s.cli({"generate", s.nml(), "--edited-names", blank, "--method", "txt_custom", "--names-file", list,
                            "--tracks", "5"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("\xE2\x9A\xA0  no names in " + blank.toUtf8())) << r.err.toStdString();
    EXPECT_EQ(read_file(s.history_dir() + "/mockup_" + QString(STAMPED).replace(".nml", ".fakenames.txt")),
              "L1\nL2\nL3\nL4\nL5");
}

// --clean-first is the window's Yes: this history's mockups go with their links, another
// history's mockup and the user's own link stay.
TEST(Cli, CleanFirstRemovesThisHistorysMockupsOnly) {
    CliLibrary s;
    const QString first = s.add_file("first.txt", "A\nB\nC\nD\nE\n");
    // The changed date gives this mockup a name with 2023y12m31d, which does not match the
    // history's own stamp. The clean-up below still has to recognise it as a mockup of this
    // history.
    ASSERT_EQ(s.cli({"generate", s.nml(), "--edited-names", first, "--tracks", "5", "--date", "2023-12-31"}).exit_code, 0);
    const QString other = s.history("history_2024y06m01d_20h00m00s.nml");
    write_file(other, read_file(s.nml()));
    const QString others = s.add_file("others.txt", "O1\nO2\n");
    ASSERT_EQ(s.cli({"generate", other, "--edited-names", others, "--tracks", "2"}).exit_code, 0);
    // QFile::link takes the target first and the new link second. The user's link points to an
    // audio file that the mockups link to as well, so the target alone does not tell whose link it
    // is.
    ASSERT_TRUE(QFile::link(s.music("Artist 1 - Title 1.mp3"), s.music("My Own Edit (user link).mp3")));

    const QString second = s.add_file("second.txt", "V\nW\nX\nY\nZ\n");
    const CliRun r = s.cli({"generate", s.nml(), "--edited-names", second, "--tracks", "5", "--clean-first"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    const QString err = QString::fromUtf8(r.err);
    // The expected start breaks off after the date, leaving the time in the mockup's name open;
    // the closing "_" makes sure that it is the mockup of the earlier run.
    EXPECT_TRUE(err.startsWith("cleaning up the earlier mockups of this history first…\n"
                               "1 mockup(s) go, with the files written beside them:\n"
                               "  mockup_history_2023y12m31d_")) << err.toStdString();
    EXPECT_TRUE(err.contains("\n5 link(s) they made go\n1 link(s) of yours in those music folders stay\n")) << err.toStdString();
    // Three files for one mockup: the mockup itself, its .fakenames.txt and its .links.json.
    EXPECT_TRUE(err.contains("done — 5 symlink(s) removed, 3 file(s) deleted.")) << err.toStdString();
    EXPECT_EQ(s.links(), (QStringList{"My Own Edit (user link).mp3", "O1.mp3", "O2.mp3", "V.mp3", "W.mp3", "X.mp3", "Y.mp3", "Z.mp3"}));
    EXPECT_EQ(s.history_files(), (QStringList{STAMPED, "history_2024y06m01d_20h00m00s.nml",
                                              "mockup_history_2024y05m17d_22h10m03s.fakenames.txt",
                                              "mockup_history_2024y05m17d_22h10m03s.links.json", "mockup_" + STAMPED,
                                              "mockup_history_2024y06m01d_20h00m00s.fakenames.txt",
                                              "mockup_history_2024y06m01d_20h00m00s.links.json",
                                              "mockup_history_2024y06m01d_20h00m00s.nml"}));
}

// Without --yes, or with --dry, the clean-up lists what would go and changes nothing; --yes
// removes exactly that, and never the user's own link.
TEST(Cli, CleanupListsWhatWouldGoThenRemovesExactlyThat) {
    CliLibrary s;
    const QString names = s.add_file("names.txt", "A\nB\nC\nD\nE\n");
    ASSERT_EQ(s.cli({"generate", s.nml(), "--edited-names", names, "--tracks", "5"}).exit_code, 0);
    ASSERT_TRUE(QFile::link(s.music("Artist 1 - Title 1.mp3"), s.music("My Own Edit (user link).mp3")));
    // Taken before any clean-up, so that each listing run can be shown to have changed neither
    // folder.
    const QStringList links_before = s.links();
    const QStringList files_before = s.history_files();

    // Kept apart from the rest because it appears in two places: at the head of stdout in a
    // listing run, and at the head of stderr when --yes carries the clean-up out.
    const QString summary = "1 mockup(s) go, with the files written beside them:\n"
                            "  mockup_" + STAMPED + "\n"
                            "5 link(s) they made go\n"
                            "1 link(s) of yours in those music folders stay\n";
    QString expected = summary + "would remove 5 symlink(s):\n";
    // Names go to tracks in order, so link i is a letter and points to the numbered file at the
    // same place: i = 0 gives A.mp3 for the first file, i = 4 gives E.mp3 for the fifth.
    for (int i = 0; i < 5; ++i)
        expected += "  " + s.music(QString(QChar('A' + i)) + ".mp3") + " -> " + s.music(numbered_files(5).at(i)) + "\n";
    expected += "would delete 3 file(s):\n"
                "  " + s.history("mockup_" + STAMPED) + "\n"
                "  " + s.history("mockup_history_2024y05m17d_22h10m03s.fakenames.txt") + "\n"
                "  " + s.history("mockup_history_2024y05m17d_22h10m03s.links.json") + "\n";
    for (const QStringList& args : {QStringList{"cleanup", s.history_dir()}, QStringList{"cleanup", s.history_dir(), "--dry"}}) {
        const CliRun dry = s.cli(args);
        EXPECT_EQ(dry.exit_code, 0) << dry.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(dry.out), expected);
        EXPECT_EQ(dry.err, "nothing changed — run again with --yes to clean up.\n");
        EXPECT_EQ(s.links(), links_before);
        EXPECT_EQ(s.history_files(), files_before);
    }

    // The same counts, then what it did.
    const CliRun yes = s.cli({"cleanup", s.history_dir(), "--yes"});
    EXPECT_EQ(yes.exit_code, 0) << yes.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(yes.err).startsWith(summary)) << yes.err.toStdString();
    EXPECT_TRUE(yes.err.contains("done — 5 symlink(s) removed, 3 file(s) deleted.")) << yes.err.toStdString();
    EXPECT_EQ(s.links(), QStringList{"My Own Edit (user link).mp3"});
    EXPECT_EQ(s.history_files(), QStringList{STAMPED});
    EXPECT_EQ(QDir(s.music()).entryList(QDir::Files).size(), 6);  // the audio files and the user's link stay

    // Once the mockup is gone there is nothing to work on, and that is status 1 with a message,
    // whether or not --yes is given.
    for (const QStringList& args : {QStringList{"cleanup", s.history_dir()}, QStringList{"cleanup", s.history_dir(), "--yes"}}) {
        const CliRun none = s.cli(args);
        EXPECT_EQ(none.exit_code, 1);
        EXPECT_EQ(none.err, "no mockup found in History folder.\n");
    }
}

// Two history folders whose histories play from one music folder: cleaning one keeps the
// other's mockup playable, also when both gave the same names.
TEST(Cli, CleaningOneHistoryFolderKeepsAnothersMockupPlayable) {
    CliLibrary s;
    // The same history in a second folder: its keys name the same music folder, so both mockups
    // put their links side by side there.
    const QString copy = s.root() + "/Other History/" + STAMPED;
    write_file(copy, read_file(s.nml()));
    const QString names = s.add_file("names.txt", "A\nB\nC\nD\nE\n");
    ASSERT_EQ(s.cli({"generate", s.nml(), "--edited-names", names, "--tracks", "5"}).exit_code, 0);
    // --clean-first must not reach into the first folder, although the history has the same name
    // and content.
    ASSERT_EQ(s.cli({"generate", copy, "--edited-names", names, "--tracks", "5", "--clean-first"}).exit_code, 0);
    // Five links for each mockup. The names A to E were already taken by the first, so the second
    // had to give its links other names.
    ASSERT_EQ(s.links().size(), 10);

    const CliRun cleaned = s.cli({"cleanup", QFileInfo(copy).path(), "--yes"});
    ASSERT_EQ(cleaned.exit_code, 0) << cleaned.err.toStdString();
    // The plain names belong to the mockup made first, so these are the five that must stay.
    EXPECT_EQ(s.links(), (QStringList{"A.mp3", "B.mp3", "C.mp3", "D.mp3", "E.mp3"}));
    const QString mockup = QString::fromUtf8(read_file(s.history("mockup_" + STAMPED)));
    for (int i = 0; i < 5; ++i) {
        const QString link = QString(QChar('A' + i)) + ".mp3";
        // Staying on disk is not enough: the remaining mockup must still name each link in its
        // keys, and each link must lead to the track it stood for, A.mp3 to the first file and so
        // on.
        EXPECT_TRUE(mockup.contains("KEY=\"Vol/:Music/:" + link + "\"")) << qPrintable(link);
        EXPECT_EQ(QFileInfo(s.music(link)).canonicalFilePath(), QFileInfo(s.music(numbered_files(5).at(i))).canonicalFilePath());
    }
}

// With a seed the same command makes the same names and the same mockup, byte for byte, in a
// new process each time; the preview shows the names that the generation then writes.
TEST(Cli, SeedMakesNamesAndMockupRepeatable) {
    CliLibrary s(12);
    const QString mockup = s.history_dir() + "/mockup_" + STAMPED;
    const QString sidecar = s.history_dir() + "/mockup_history_2024y05m17d_22h10m03s.fakenames.txt";
    for (const QString& method : QStringList{"auto", "shuffle_mix", "word_scramble", "txt_default"}) {
        // Each of the four methods runs plain, with --cross and with --scramble, twelve
        // combinations in all, since each may draw on chance in its own way.
        for (const QStringList& boosters : {QStringList{}, QStringList{"--cross"}, QStringList{"--scramble"}}) {
            SCOPED_TRACE((method + " " + boosters.join(' ')).toStdString());
            const QStringList common = QStringList{"--method", method, "--tracks", "12"} + boosters;
            // Both runs write to the same two paths, so the contents are read right after each
            // run, before the next one writes there.
            const auto generated = [&] {
                const CliRun r = s.cli(QStringList{"generate", s.nml(), "--seed", "77"} + common);
                EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
                return std::pair{read_file(mockup), read_file(sidecar)};
            };
            const auto first = generated();
            EXPECT_EQ(generated(), first);
            EXPECT_EQ(first.second.split('\n').size(), 12);

            const CliRun same = s.cli(QStringList{"preview", s.nml(), "--seed", "77"} + common);
            // The preview ends its last name with a line break, which the names file beside the
            // mockup does not have.
            EXPECT_EQ(same.out, first.second + "\n");
            // A different seed is expected to give different names just where a booster or a
            // shuffling method is in play; for the other combinations the test makes no such
            // demand.
            const bool draws = !boosters.isEmpty() || method == "shuffle_mix" || method == "word_scramble";
            if (draws) { EXPECT_NE(s.cli(QStringList{"preview", s.nml(), "--seed", "78"} + common).out, same.out); }
        }
    }

    // The environment gives the same seed; the option wins over it.
    const QStringList args = {"preview", s.nml(), "--method", "shuffle_mix", "--cross", "--scramble"};
    const QByteArray seeded = s.cli(args + QStringList{"--seed", "5"}).out;
    EXPECT_EQ(s.cli(args, {{"QUILLORY_SEED", "5"}}).out, seeded);
    // Option 5 against environment 6 must give the output of 5; the next line shows that 6 alone
    // gives another, so the match is no accident.
    EXPECT_EQ(s.cli(args + QStringList{"--seed", "5"}, {{"QUILLORY_SEED", "6"}}).out, seeded);
    EXPECT_NE(s.cli(args, {{"QUILLORY_SEED", "6"}}).out, seeded);
}

// A pipe, a device or a huge file named like a history is refused at once, and the clean-up
// passes over it; each run is given a few seconds, since a hang is the fault here.
TEST(Cli, HistoryThatIsNoRegularFileFailsAtOnce) {
    CliLibrary s;
    const QString pipe = s.history_dir() + "/history_2024y05m18d_20h00m00s.nml";
    const QString zero = s.history_dir() + "/history_2024y05m19d_20h00m00s.nml";
    const QString big = s.history_dir() + "/history_2024y05m20d_20h00m00s.nml";
    // Opening a pipe for reading blocks until somebody writes to it, and nobody does here. A
    // program that opened the file before checking its kind would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A link to a device that yields bytes without end. The link has to be followed to see this,
    // as a check of the link itself would not show the device.
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 600 × 1024 × 1024 bytes, which the message reports as 600 MB. The block closes the file
        // before any run looks at it.
        ASSERT_TRUE(f.resize(600LL * 1024 * 1024));  // sparse: no room taken on the disk
    }
    const QString names = s.add_file("names.txt", "A\nB\nC\nD\nE\n");
    const QList<std::pair<QString, QString>> cases = {
        {pipe, pipe + " is not a regular file"},
        {zero, zero + " is not a regular file"},
        {big, big + " is too large for a history file (600 MB)"},
    };
    // Ten seconds in place of the usual sixty, so a run that blocks or reads on without end soon
    // fails the test.
    constexpr int LIMIT_MS = 10000;
    for (const auto& [path, reason] : cases) {
        for (const QStringList& args : {QStringList{"preview", path, "--method", "auto"},
                                        QStringList{"generate", path, "--edited-names", names}}) {
            SCOPED_TRACE(args.join(' ').toStdString());
            const CliRun r = s.cli(args, {}, LIMIT_MS);
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_TRUE(r.out.isEmpty());
            EXPECT_TRUE(r.err.contains("Error: " + reason.toUtf8() + "\n")) << r.err.toStdString();
        }
    }
    // The odd files still lie in the history folder, and a generation from the regular history
    // beside them works as usual.
    EXPECT_EQ(s.cli({"generate", s.nml(), "--edited-names", names}).exit_code, 0);
    ASSERT_EQ(s.links().size(), 5);

    // The mockup's record names its links; the files beside it are never read.
    const CliRun dry = s.cli({"cleanup", s.history_dir()}, {}, LIMIT_MS);
    EXPECT_EQ(dry.exit_code, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.contains("would remove 5 symlink(s):")) << dry.out.toStdString();
    const CliRun yes = s.cli({"cleanup", s.history_dir(), "--yes"}, {}, LIMIT_MS);
    EXPECT_EQ(yes.exit_code, 0) << yes.err.toStdString();
    EXPECT_TRUE(yes.err.contains("done — 5 symlink(s) removed, 3 file(s) deleted.")) << yes.err.toStdString();
    EXPECT_TRUE(s.links().isEmpty());
}

// A folder that refuses every change while it lives: a read-only bind mount for the superuser,
// whom permissions do not stop, else permissions; `works` is false where neither can be had.
struct RefusingFolder {
    explicit RefusingFolder(const QString& folder) : path(QFile::encodeName(folder)) {
        // The superuser's way takes two steps, because Linux ignores the read-only flag when a
        // bind mount is first made: the folder is bound onto itself, then that mount is remounted
        // read-only.
        if (::geteuid() == 0) {
            mounted = ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0;
            works = mounted && ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        } else {
            // Without write permission on the folder, entries can be neither added nor removed,
            // while the files in it stay readable.
            works = ::chmod(path.constData(), 0555) == 0;
        }
    }
    // Undoes whichever step was taken, so that later runs and the removal of the temporary folder
    // can write again. MNT_DETACH takes the mount away even if something still uses it.
    ~RefusingFolder() {
        if (mounted) ::umount2(path.constData(), MNT_DETACH);
        else ::chmod(path.constData(), 0755);
    }
    QByteArray path;
    // `mounted` records the first step alone, so a mount whose change to read-only failed is still
    // taken down; `works` needs both steps.
    bool mounted = false, works = false;
};

// A mockup whose links could not be made, and a clean-up that could not remove the links:
// both end with a result and exit status 3, their closing line saying what is missing.
TEST(Cli, PartsMissingExitWithThree) {
    CliLibrary s;
    const QString names = s.add_file("names.txt", "One\nTwo\nThree\nFour\nFive\n");
    {
        RefusingFolder refusing(s.music());
        // The message names what is missing on this system. Skipping leaves the test at once, and
        // the destructor still restores the folder.
        if (!refusing.works) GTEST_SKIP() << "no folder can be made to refuse here";
        const CliRun r = s.cli({"generate", s.nml(), "--edited-names", names, "--tracks", "5"});
        EXPECT_EQ(r.exit_code, 3) << r.err.toStdString();
        // The history folder accepts changes, so the mockup is written and its path printed
        // although none of its links could be made.
        EXPECT_EQ(r.out.trimmed(), s.history("mockup_" + STAMPED));
        EXPECT_TRUE(r.err.endsWith("⚠ not complete: 5 link(s) could not be made (exit status 3).\n")) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("✓ Done")) << r.err.toStdString();
    }
    // The same command after the refusal has ended: the incomplete mockup of the first run does
    // not stand in the way, and all five links are made.
    const CliRun made = s.cli({"generate", s.nml(), "--edited-names", names, "--tracks", "5"});
    ASSERT_EQ(made.exit_code, 0) << made.err.toStdString();
    ASSERT_EQ(s.links().size(), 5);
    {
        RefusingFolder refusing(s.music());
        const CliRun r = s.cli({"cleanup", s.history_dir(), "--yes"});
        EXPECT_EQ(r.exit_code, 3) << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith("⚠ not complete: 5 link(s) could not be removed (exit status 3).\n")) << r.err.toStdString();
    }
    EXPECT_EQ(s.links().size(), 5);
    // The failed clean-up must leave behind what a later one needs to find the links; this run
    // succeeds because of that.
    EXPECT_EQ(s.cli({"cleanup", s.history_dir(), "--yes"}).exit_code, 0);
    EXPECT_TRUE(s.links().isEmpty());
}

TEST(Cli, AMockupThatCannotBeWrittenExitsWithOneAndLeavesNoLink) {
    CliLibrary s;
    const QString names = s.add_file("names.txt", "One\nTwo\nThree\nFour\nFive\n");
    // A folder at the path of the names file. It stops the writing for the superuser too, which
    // permissions would not do.
    ASSERT_TRUE(QDir().mkpath(s.history_dir() + "/mockup_history_2024y05m17d_22h10m03s.fakenames.txt"));
    const CliRun r = s.cli({"generate", s.nml(), "--edited-names", names, "--tracks", "5"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(" is not a regular file — nothing generated.")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("✓ Done")) << r.err.toStdString();
    EXPECT_TRUE(s.links().isEmpty()) << s.links().join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(s.history_dir() + "/mockup_history_2024y05m17d_22h10m03s.nml"));
}

// The two options that hide folders and covers reach the job: without a volume that holds the
// history folder the run is refused with exit 1; with one, the keys name the links folder,
// which the clean-up lists and removes with its links.
TEST(Cli, GenerateWithLinksFolderAndNoCoverArt) {
    CliLibrary s(2);
    const QStringList args = {"generate", s.nml(), "--method", "auto", "--tracks", "2", "--own-links-folder", "--no-cover-art"};
    // Nothing under the volume root leads to the history folder yet, so no key could be written
    // for links that lie there.
    const CliRun refused = s.cli(args);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_TRUE(refused.err.contains("⚠ links in a folder of their own: no volume in")) << refused.err.toStdString();
    EXPECT_EQ(s.history_files(), QStringList{STAMPED});

    // A volume that stands for the whole disk: through it every path, the temporary history
    // folder's included, lies on a volume.
    ASSERT_TRUE(QFile::link("/", s.volume_root() + "/Macintosh HD"));
    const CliRun r = s.cli(args);
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_TRUE(s.links().isEmpty());
    // chopped(4) takes off ".nml", so the folder is named after the mockup, with ".links" in place
    // of the extension.
    const QString links_folder = "mockup_" + QString(STAMPED).chopped(4) + ".links";
    EXPECT_EQ(QDir(s.history_dir() + "/" + links_folder).entryList(QDir::System | QDir::Files).size(), 2);
    const QString mockup = QString::fromUtf8(read_file(QString::fromUtf8(r.out.trimmed())));
    EXPECT_TRUE(mockup.contains("/:History/:" + links_folder + "/:")) << mockup.toStdString();
    EXPECT_TRUE(r.err.contains("all playable")) << r.err.toStdString();

    const CliRun dry = s.cli({"cleanup", s.history_dir(), "--dry"});
    EXPECT_TRUE(dry.out.contains("2 link(s) they made go, and 1 links folder(s) left empty\n")) << dry.out.toStdString();
    EXPECT_TRUE(dry.out.endsWith("would remove 1 links folder(s) left empty:\n  " + s.history(links_folder).toUtf8() + "\n"))
        << dry.out.toStdString();
    const CliRun yes = s.cli({"cleanup", s.history_dir(), "--yes"});
    EXPECT_TRUE(yes.err.contains("done — 2 symlink(s) removed, 3 file(s) deleted, 1 links folder(s) removed.")) << yes.err.toStdString();
    // Lists folders as well as files, since a links folder left behind would not show in
    // history_files().
    EXPECT_EQ(QDir(s.history_dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{STAMPED});
}

// A collection or playlist export is refused as the window refuses it: before any job runs,
// with nothing written.
TEST(Cli, AnNmlWithoutAPlayHistoryIsRefusedAsInTheWindow) {
    CliLibrary s;
    const QString names = s.add_file("names.txt", "A\nB\nC\nD\nE\n");
    // A well-formed collection with one ordinary playlist, so the refusal comes from the missing
    // play history and not from a file that cannot be read.
    const QString collection = s.add_file(
        "History/collection.nml",
        "<NML VERSION=\"19\"><COLLECTION ENTRIES=\"1\"><ENTRY TITLE=\"t\"></ENTRY></COLLECTION>\n"
        "<PLAYLISTS><NODE TYPE=\"FOLDER\" NAME=\"$ROOT\"><SUBNODES COUNT=\"1\"><NODE TYPE=\"PLAYLIST\" NAME=\"Warmup\">"
        "<PLAYLIST ENTRIES=\"1\" TYPE=\"LIST\" UUID=\"1\"><ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"" +
            s.key("track01.mp3").toUtf8() +
            "\"></PRIMARYKEY></ENTRY></PLAYLIST></NODE></SUBNODES></NODE></PLAYLISTS></NML>\n");
    for (const QStringList& args : {QStringList{"preview", collection, "--method", "auto"},
                                    QStringList{"generate", collection, "--edited-names", names, "--clean-first"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun r = s.cli(args);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_TRUE(r.out.isEmpty());
        // The whole of stderr is compared: with --clean-first a line about cleaning up would come
        // first if that step had begun before the refusal.
        EXPECT_EQ(r.err, "collection.nml holds no play history.\n");
    }
    EXPECT_TRUE(s.links().isEmpty());
    EXPECT_EQ(s.history_files(), (QStringList{"collection.nml", STAMPED}));
}

// A date moves the plays' STARTDATE (year × 65536 + month × 256 + day) in the mockup only;
// for a file name without a stamp the command line says that only the plays change.
TEST(Cli, TheDateReachesThePlaysAndIsSaidWhenTheNameHoldsNoStamp) {
    CliLibrary s;
    const QString names = s.add_file("names.txt", "A\nB\nC\nD\nE\n");
    const QString plain = s.history_dir() + "/set.nml";
    ASSERT_TRUE(QFile::copy(s.nml(), plain));
    const QByteArray source = read_file(plain);
    // The date goes into the mockup's name where the source has a stamp; set.nml has none, so its
    // mockup is plainly mockup_set.nml.
    const QList<std::pair<QString, QString>> cases = {
        {s.nml(), s.history_dir() + "/mockup_history_2023y12m31d_22h10m03s.nml"},
        {plain, s.history_dir() + "/mockup_set.nml"},
    };
    for (const auto& [history, mockup] : cases) {
        SCOPED_TRACE(history.toStdString());
        const CliRun r = s.cli({"generate", history, "--edited-names", names, "--tracks", "5", "--date", "2023-12-31"});
        ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, mockup.toUtf8() + "\n");
        const QString note = "the file name holds no history stamp: the date changes the plays' dates only.\n";
        // One comparison for both cases: the note must open the log for set.nml and must not open
        // it for the stamped name.
        EXPECT_EQ(r.err.startsWith(note.toUtf8()), history == plain) << r.err.toStdString();
        const QString text = QString::fromUtf8(read_file(mockup));
        // 2023 × 65536 + 12 × 256 + 31 = 132582431, expected once for each of the five plays.
        const QString date = QString::number(2023 * 65536 + 12 * 256 + 31);
        EXPECT_EQ(text.count("STARTDATE=\"" + date + "\""), 5) << text.toStdString();
    }
    EXPECT_EQ(read_file(plain), source);
}
