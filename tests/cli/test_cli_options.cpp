// quillory-cli's command line: the exact usage messages, the help and version texts, and the
// option forms that must keep working. A real process each time.
#include "fake_volume.h"

#include <QProcess>
#include <gtest/gtest.h>

using testsupport::numbered_files;

namespace {

// What one run left behind, with both streams decoded as UTF-8. The exit code starts at -1, and a
// run that did not finish keeps it, so it can't pass for the 0 or 2 that the tests compare with.
struct CliRun {
    int exit_code = -1;
    QString out, err;
};

// A history of three tracks whose audio files exist, and a name list beside it.
class Library : public testsupport::FakeVolume {
public:
    // The name list has as many lines as the history has tracks, so a preview of the whole history
    // uses each name once and its output can be compared with the file's text.
    Library() {
        add_audio(numbered_files(3));
        write_history(numbered_files(3), "history.nml");
        add_file("names.txt", "One\nTwo\nThree\n");
    }
    QString folder() const { return history_dir(); }
    QString nml() const { return history("history.nml"); }
    QString names() const { return path("names.txt"); }

    // Runs the program once and waits for its end. A null seed_env, the default, leaves
    // QUILLORY_SEED unset; an empty but non-null string would still set the variable, to an empty
    // value, because the test is isNull and not isEmpty.
    CliRun cli(const QStringList& args, const QString& seed_env = {}) const {
        QProcess p;
        // The child inherits the caller's environment, with two changes: the volume root points at
        // the fake volume, and a QUILLORY_SEED set in the shell that runs the tests is dropped.
        // The removal must come before the insert, or it would take out the seed a test asked for.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUILLORY_VOLUME_ROOT", volume_root());
        env.remove("QUILLORY_SEED");
        if (!seed_env.isNull()) env.insert("QUILLORY_SEED", seed_env);
        p.setProcessEnvironment(env);
        // The arguments go over as a list with no shell between, so spaces, quotes and empty
        // values in them reach the program as written.
        p.start(QStringLiteral(QUILLORY_CLI), args);
        // False after 60 seconds without an end, and also when the program could not be started at
        // all. Either way the failure is recorded here, with the arguments that led to it.
        const bool finished = p.waitForFinished(60000);
        EXPECT_TRUE(finished) << args.join(' ').toStdString();
        if (!finished) {
            // The second wait lets the killed process end before p is destroyed; a QProcess must
            // not go out of scope while its child still runs.
            p.kill();
            p.waitForFinished();
            return {};
        }
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
};

}  // namespace

// Each wrong command line gets its own message, then one line pointing to --help (the whole
// usage text when nothing was given), and exits with 2.
TEST(CliOptions, UsageMessagesAreExact) {
    Library s;
    const QString nml = s.nml(), dir = s.folder(), names = s.names();
    // The expected usage text comes from the program itself, so rewording the help does not break
    // the case without arguments. The assertion stops the test if that text is not a usage text,
    // since the comparison would then prove little.
    const QString usage = s.cli({"--help"}).out;
    ASSERT_TRUE(usage.startsWith("usage:\n")) << usage.toStdString();

    // The upper bound is 2^64 - 1, the largest unsigned 64-bit value. The table tries the number
    // just above it, ending in 616, as well as -1 and a plain letter.
    const QString any_number = "needs a whole number from 0 to 18446744073709551615, not ";
    // Each message is written without the program's name before it and the pointer line after it;
    // the loop below adds both. The table is built at run time because some messages quote the
    // paths of this run's volume.
    const struct {
        QStringList args;
        QString message;
    } cases[] = {
        {{}, "no command given"},
        {{"frobnicate", nml}, "unknown command \"frobnicate\""},
        {{"Preview", nml}, "unknown command \"Preview\""},
        {{"preview"}, "give one history file"},
        {{"generate", nml, nml}, "give one history file, not: " + nml + " " + nml},
        {{"cleanup"}, "give one folder"},
        {{"cleanup", dir, dir}, "give one folder, not: " + dir + " " + dir},
        {{"preview", s.names()}, "not an .nml file."},
        {{"preview", nml, "--tracks", "0"}, "--tracks must be at least 1"},
        {{"preview", nml, "--tracks"}, "--tracks needs a value"},
        {{"generate", nml, "--edited-names"}, "--edited-names needs a value"},
        {{"preview", nml, "--tracks", "many"}, "--tracks needs a whole number, not \"many\""},
        {{"preview", nml, "--tracks=2.5"}, "--tracks needs a whole number, not \"2.5\""},
        {{"preview", nml, "--method", "nope"}, "unknown method \"nope\""},
        {{"preview", nml, "--method=Auto"}, "unknown method \"Auto\""},
        {{"preview", nml, "--method", "txt_custom"}, "no custom txt file selected."},
        {{"preview", nml, "--method", "txt_custom", "--names-file="}, "no custom txt file selected."},
        {{"preview", nml, "--names-file", names, "--clean-first"}, "--clean-first does not apply to preview"},
        {{"preview", nml, "--edited-names", names}, "--edited-names does not apply to preview"},
        {{"preview", nml, "--yes"}, "--yes does not apply to preview"},
        {{"generate", nml, "--yes"}, "--yes does not apply to generate"},
        {{"cleanup", dir, "--method", "auto"}, "--method does not apply to cleanup"},
        {{"cleanup", dir, "--seed", "1"}, "--seed does not apply to cleanup"},
        {{"cleanup", dir, "--date=2023-12-31"}, "--date does not apply to cleanup"},
        {{"cleanup", dir, "--cross=1"}, "--cross does not apply to cleanup"},
        {{"generate", nml, "--date", "2023/12/31"}, "--date needs Y-M-D in digits, e.g. 2023-12-31, not \"2023/12/31\""},
        {{"generate", nml, "--date", "2019-13-18"}, "--date: month \"13\" is not 1 to 12"},
        {{"generate", nml, "--date=2023-02-29"}, "--date: day \"29\" is not 1 to 28 in 2023-02"},
        {{"generate", nml, "--date", "19-06-18"}, "--date: year \"19\" is not four digits"},
        {{"generate", nml, "--start-nudge", "five"}, "--start-nudge needs a whole number, not \"five\""},
        {{"generate", nml, "--end-nudge=1.5"}, "--end-nudge needs a whole number, not \"1.5\""},
        {{"generate", nml, "--cross=yes"}, "--cross takes no value"},
        {{"preview", nml, "--scramble="}, "--scramble takes no value"},
        {{"cleanup", dir, "--yes=1"}, "--yes takes no value"},
        {{"cleanup", dir, "--dry", "--yes"}, "--dry and --yes exclude each other"},
        {{"generate", nml, "--dry"}, "--dry does not apply to generate"},
        {{"cleanup", dir, "--log-json=true"}, "--log-json takes no value"},
        {{"preview", nml, "--frobnicate"}, "unknown option --frobnicate"},
        {{"preview", nml, "--frob=1"}, "unknown option --frob"},
        {{"preview", nml, "--help"}, "unknown option --help"},
        {{"preview", nml, "--version"}, "unknown option --version"},
        {{"preview", nml, "--seed", "x"}, "--seed " + any_number + "\"x\""},
        {{"preview", nml, "--seed", "-1"}, "--seed " + any_number + "\"-1\""},
        {{"generate", nml, "--seed=18446744073709551616"}, "--seed " + any_number + "\"18446744073709551616\""},
        {{"generate", nml, "--seed"}, "--seed needs a value"},
        // A single dash starts an option as two do; "--" ends the options.
        {{"preview", nml, "-x"}, "unknown option -x"},
        {{"cleanup", dir, "-tracks", "3"}, "-tracks does not apply to cleanup"},
        {{"preview", nml, "--", "--tracks"}, "give one history file, not: " + nml + " --tracks"},
        // An option that does not apply is named before the value that would follow it is looked at.
        {{"cleanup", dir, "--tracks"}, "--tracks does not apply to cleanup"},
        // The last --method and --tracks count; every --tracks and --seed given must be a number.
        {{"preview", nml, "--method", "nope", "--method", "txt_custom"}, "no custom txt file selected."},
        {{"preview", nml, "--tracks", "x", "--tracks", "3"}, "--tracks needs a whole number, not \"x\""},
        {{"preview", nml, "--tracks", "3", "--tracks", "0"}, "--tracks must be at least 1"},
    };
    const QString pointer = "run quillory-cli --help for the usage.\n";
    for (const auto& c : cases) {
        const CliRun r = s.cli(c.args);
        EXPECT_EQ(r.exit_code, 2) << c.args.join(' ').toStdString();
        // For {"cleanup"} this expects "quillory-cli: give one folder", a line break and the
        // pointer line. With no arguments, the message "no command given" is followed by an empty
        // line and the whole usage text instead. The comparison covers all of stderr, so an extra
        // warning fails it too.
        EXPECT_EQ(r.err, "quillory-cli: " + c.message + "\n" + (c.args.isEmpty() ? "\n" + usage : pointer))
            << c.args.join(' ').toStdString();
        // Error text belongs on stderr alone; a caller that reads stdout for a result must find
        // nothing there.
        EXPECT_TRUE(r.out.isEmpty()) << c.args.join(' ').toStdString();
    }

    // The seed from the environment is checked for the name jobs only, and --seed wins over it.
    const CliRun bad_env = s.cli({"preview", nml, "--method", "txt_custom", "--names-file", names}, "12ab");
    EXPECT_EQ(bad_env.exit_code, 2);
    EXPECT_EQ(bad_env.err, "quillory-cli: QUILLORY_SEED " + any_number + "\"12ab\"\n" + pointer);
    // The same bad environment value is set again, and the run must still succeed because --seed 4
    // takes its place.
    EXPECT_EQ(s.cli({"preview", nml, "--method", "txt_custom", "--names-file", names, "--seed", "4"}, "12ab").exit_code, 0);
    // Cleanup uses no seed, so the bad value must not turn into a usage error. Only exit code 2 is
    // ruled out; what else cleanup returns for this folder, where no mockup was generated, is left
    // open.
    const CliRun cleanup = s.cli({"cleanup", dir}, "12ab");
    EXPECT_NE(cleanup.exit_code, 2);
    EXPECT_FALSE(cleanup.err.contains("usage:")) << cleanup.err.toStdString();
}

TEST(CliOptions, HelpAndVersion) {
    Library s;
    const CliRun help = s.cli({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.err.isEmpty());
    // Only the beginning and the end of the help are pinned, so options can be added or reworded
    // between them without a change here. The end matters because it documents exit codes 2 and 3.
    EXPECT_TRUE(help.out.startsWith("usage:\n  quillory-cli preview  HISTORY.nml [common options]")) << help.out.toStdString();
    EXPECT_TRUE(help.out.endsWith("  2 for a usage error, 3 for a result with parts missing: a mockup some of whose links\n"
                                  "  could not be made, or a clean-up that left links it meant to remove\n"))
        << help.out.toStdString();
    // After a leading --help the remaining arguments are ignored, even an unknown option such as
    // --frob. The reverse order, a command followed by --help, is an unknown option in the usage
    // test above.
    for (const QStringList& args : {QStringList{"-h"}, QStringList{"help"}, QStringList{"--help", "preview", "--frob"}}) {
        const CliRun r = s.cli(args);
        EXPECT_EQ(r.exit_code, 0) << args.join(' ').toStdString();
        EXPECT_EQ(r.out, help.out) << args.join(' ').toStdString();
    }

    const CliRun version = s.cli({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    // The pieces are joined as adjacent literals, so the build has to define QUILLORY_VERSION as a
    // quoted string.
    EXPECT_EQ(version.out, QStringLiteral("quillory-cli " QUILLORY_VERSION "\n"));
    EXPECT_TRUE(version.err.isEmpty());
}

// "--option value" and "--option=value" mean the same; a value may begin with "-", and
// options may stand before the history.
TEST(CliOptions, OptionFormsThatWork) {
    Library s;
    const QString nml = s.nml(), names = s.names();
    const QString expected = "One\nTwo\nThree\n";
    // All five must print the same names in file order. In the fourth, the later --method replaces
    // auto, --tracks=3 equals the length of the history, and a seed without --cross or --scramble
    // reorders nothing. In the fifth, --log-json must leave stdout as it was.
    const QList<QStringList> previews = {
        {"preview", nml, "--method", "txt_custom", "--names-file", names},
        {"preview", nml, "--method=txt_custom", "--names-file=" + names},
        {"preview", "--method", "txt_custom", "--names-file", names, nml},
        {"preview", nml, "--method", "auto", "--method", "txt_custom", "--names-file", names, "--tracks=3", "--seed=9"},
        {"preview", nml, "--log-json", "--method", "txt_custom", "--names-file", names},
    };
    for (const QStringList& args : previews) {
        const CliRun r = s.cli(args);
        EXPECT_EQ(r.exit_code, 0) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_EQ(r.out, expected) << args.join(' ').toStdString();
    }

    // The value -5 stands as an argument of its own and must not be taken for an option. This run
    // also writes the single mockup that the cleanup loop below counts, so it has to come first,
    // on the same volume.
    const CliRun generated = s.cli({"generate", nml, "--edited-names=" + names, "--tracks=2", "--start-nudge", "-5",
                                 "--end-nudge=-1", "--date=2023-12-31", "--clean-first"});
    EXPECT_EQ(generated.exit_code, 0) << generated.err.toStdString();
    EXPECT_TRUE(generated.out.contains("mockup_")) << generated.out.toStdString();

    // Neither command passes --yes, and the second still has to report one mockup, so the first
    // must have listed it without deleting it. The folder is given once before the option and once
    // after it.
    for (const QStringList& args : {QStringList{"cleanup", s.folder(), "--log-json"}, QStringList{"cleanup", "--dry", s.folder()}}) {
        const CliRun cleanup = s.cli(args);
        EXPECT_EQ(cleanup.exit_code, 0) << cleanup.err.toStdString();
        EXPECT_TRUE(cleanup.out.startsWith("1 mockup(s) go, with the files written beside them:\n")) << cleanup.out.toStdString();
    }
}
