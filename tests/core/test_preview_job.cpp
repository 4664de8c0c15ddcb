#include "core/jobs/preview_job.h"
#include "core/jobs/names_check.h"

#include "history_builder.h"
#include "job_test_util.h"
#include "test_support.h"

#include "core/names/name_stock.h"
#include "core/support/random_source.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>

using namespace quillory;
using jobtest::line;
using jobtest::preview;
using testsupport::ScopedEnv;
using testsupport::write_file;

namespace {

class Preview : public ::testing::Test {
protected:
    // Must stay the first member: home's initializer asks it for a path, and members are built in
    // declaration order. Destruction runs the other way, so home goes before the folder does.
    QTemporaryDir tmp;
    // Claude without a key falls back to the swap rules: a fixed answer with no network.
    ScopedEnv home{"HOME", QFile::encodeName(tmp.filePath("home"))};
    ScopedEnv no_key{"ANTHROPIC_API_KEY", nullptr};

    // A history of `count` tracks named "Artist i - Song i".
    QString history(int count) {
        QStringList files;
        for (int i = 1; i <= count; ++i) files.append(QStringLiteral("Artist %1 - Song %1.mp3").arg(i));
        const QString path = tmp.filePath(QStringLiteral("history_%1.nml").arg(count));
        write_file(path, testsupport::history_of_files(files).bytes());
        return path;
    }
    QString name_list(int count) {
        QByteArray text;
        for (int i = 1; i <= count; ++i) text += QByteArray("Fake ") + QByteArray::number(i) + " - Name\n";
        const QString path = tmp.filePath(QStringLiteral("names_%1.txt").arg(count));
        write_file(path, text);
        return path;
    }
    static std::string closing(int n, int fill_up = 0) {
        const QString fill = fill_up > 0 ? QStringLiteral(" — %1 tracks get fill-up names").arg(fill_up) : QString();
        return line("ok", QStringLiteral("\n%1 names generated%2 — edit above then hit generate mockup").arg(n).arg(fill));
    }
};

// Counts from 1 as name_list does, so numbered("Fake %1 - Name", 5) equals the first five names of
// any such list with five or more.
QStringList numbered(const QString& pattern, int count) {
    QStringList names;
    for (int i = 1; i <= count; ++i) names.append(pattern.arg(i));
    return names;
}

TEST_F(Preview, NamesTheFirstTracksWithoutRepeating) {
    const std::vector<std::string> asking = {line("normal", "asking Claude for fake names..."),
                                             line("warn", "Claude failed: ANTHROPIC_API_KEY not set — falling back to auto.")};
    struct Case {
        int tracks, n_tracks, expected;
    };
    for (const Case& c : {Case{12, 35, 12}, Case{40, 35, 35}, Case{3, 1, 1}}) {
        SCOPED_TRACE(c.tracks);
        const auto out = preview({history(c.tracks), {NameMethod::claude, {}}, c.n_tracks});
        auto lines = asking;
        lines.push_back(closing(c.expected));
        EXPECT_EQ(out.lines, lines);
        // Beside the asking line, the wait on the service as an event of its own.
        ASSERT_EQ(out.events.size(), 1u);
        ASSERT_TRUE(std::holds_alternative<Waiting>(out.events[0]));
        EXPECT_EQ(std::get<Waiting>(out.events[0]).service, "Claude");
        ASSERT_TRUE(std::holds_alternative<PreviewNames>(out.result));
        // No swap row touches these names: they take the built-in list's names in order.
        EXPECT_EQ(std::get<PreviewNames>(out.result).names, builtin_name_list().first(c.expected));
    }
}

TEST_F(Preview, ANameListGivesAtMostOneNamePerTrack) {
    // A list shorter than the plays asked for says how many get fill-up names.
    for (const auto& [tracks, listed, expected, fill_up] :
         {std::tuple{12, 50, 12, 0}, std::tuple{20, 5, 5, 15}, std::tuple{60, 3, 3, 32}}) {
        SCOPED_TRACE(listed);
        const auto out = preview({history(tracks), {NameMethod::txt_custom, name_list(listed)}, 35});
        EXPECT_EQ(out.lines, (std::vector<std::string>{closing(expected, fill_up)}));
        ASSERT_TRUE(std::holds_alternative<PreviewNames>(out.result));
        EXPECT_EQ(std::get<PreviewNames>(out.result).names, numbered("Fake %1 - Name", expected));
    }
}

// Names that show a real artist or title are named before the mockup is written: the
// remixes reuse the real artists and titles by design, a list may hold real names.
TEST_F(Preview, WarnsOfNamesThatShowARealText) {
    const std::pair<QString, QString> tracks[] = {{"Leftfield", "Open Up"},   {"Bicep", "Glue"},
                                                  {"Underworld", "Born Slippy"}, {"Daft Punk", "Around The World"},
                                                  {"Orbital", "Halcyon"},     {"Moderat", "Bad Kingdom"}};
    QStringList files;
    for (const auto& [artist, title] : tracks) files.append(artist + " - " + title + ".mp3");
    testsupport::History h = testsupport::history_of_files(files);
    for (qsizetype i = 0; i < h.collection.size(); ++i)
        h.collection[i].tags = QString("TITLE=\"%1\" ARTIST=\"%2\"").arg(tracks[i].second, tracks[i].first);
    const QString nml = tmp.filePath("history_real.nml");
    write_file(nml, h.bytes());
    const QString list = tmp.filePath("names_real.txt");
    // Only whole words count: "Bicepsy" is no "Bicep".
    write_file(list, "Fresh - Name\nThe Underworld Tapes - Born Slippy Reprise\nBicepsy - Gluey\nLeftfielder - Opener\n");

    const auto listed = preview({nml, {NameMethod::txt_custom, list}, 35});
    EXPECT_EQ(listed.lines, (std::vector<std::string>{
                                closing(4, 2),  // six plays, four names
                                line("warn", "⚠ 1 names still show a real artist or title — edit them before generating"),
                                line("warn", "  The Underworld Tapes - Born Slippy Reprise  (“Underworld”, “Born Slippy”)"),
                            }));

    // A cross-track mix keeps the real artists and titles: the names that show one are
    // counted, and at most five of them listed.
    for (int seed = 0; seed < 5; ++seed) {
        rnd::reseed(seed);
        const auto mixed = preview({nml, {NameMethod::shuffle_mix, {}}, 35});
        ASSERT_GE(mixed.lines.size(), 3u) << ::testing::PrintToString(mixed.lines);
        static const QRegularExpression warning("^warn\\|⚠ (\\d) names still show a real artist or title — edit them before generating$");
        const QRegularExpressionMatch m = warning.match(QString::fromStdString(mixed.lines[1]));
        ASSERT_TRUE(m.hasMatch()) << mixed.lines[1];
        EXPECT_EQ(mixed.lines.size(), 2 + std::min(5, m.captured(1).toInt()));
        for (size_t i = 2; i < mixed.lines.size(); ++i) EXPECT_EQ(mixed.lines[i].rfind("warn|  ", 0), 0u) << mixed.lines[i];
    }

    // The built-in list and the swap rules show none.
    for (const NameMethod method : {NameMethod::auto_generate, NameMethod::txt_default, NameMethod::claude})
        EXPECT_EQ(preview({nml, {method, {}}, 35}).lines.back(), closing(6));
}

TEST_F(Preview, ARealHistoryFile) {
    const QString dir = testsupport::shared_fixture_dir("traktor");
    if (dir.isEmpty()) GTEST_SKIP() << "no real history files here";
    const auto out = preview({dir + "/history-42-tracks.nml", {NameMethod::auto_generate, {}}, 35});
    EXPECT_EQ(out.lines, (std::vector<std::string>{closing(35)}));
    ASSERT_TRUE(std::holds_alternative<PreviewNames>(out.result));
    const QStringList names = std::get<PreviewNames>(out.result).names;
    EXPECT_EQ(names.size(), 35);
    EXPECT_FALSE(names.contains(QString()));
}

TEST_F(Preview, EndsWithTheEmptyResultAndSaysWhy) {
    QTemporaryDir other;
    const QString no_tracks = tmp.filePath("history_empty.nml");
    write_file(no_tracks, testsupport::history_of({}).bytes());
    const QString latin1 = tmp.filePath("latin1.txt");
    write_file(latin1, "Caf\xE9 - Del Mar\n");
    const QString bad_history = tmp.filePath("history_bad.nml");
    write_file(bad_history, testsupport::history_of({"Vol/:a.mp3"}).bytes() + "\xff");
    const QString missing = tmp.filePath("missing.nml");

    EXPECT_EQ(preview({no_tracks, {NameMethod::auto_generate, {}}}).lines, (std::vector<std::string>{line("warn", "no tracks found in NML file.")}));
    EXPECT_EQ(preview({history(3), {NameMethod::txt_custom, tmp.filePath("nope.txt")}}).lines,
              (std::vector<std::string>{line("warn", "txt not found: " + tmp.filePath("nope.txt"))}));

    // Failures that reach the job: the reason follows "Error: ".
    for (const auto& [nml, custom, mentions] :
         {std::tuple{missing, QString(), missing}, std::tuple{bad_history, QString(), bad_history},
          std::tuple{history(3), latin1, latin1}, std::tuple{history(3), other.path(), other.path()}}) {
        SCOPED_TRACE(mentions.toStdString());
        const auto out = preview({nml, {NameMethod::txt_custom, custom}});
        ASSERT_EQ(out.lines.size(), 1u);
        EXPECT_EQ(out.lines[0].rfind("warn|Error: ", 0), 0u) << out.lines[0];
        EXPECT_NE(out.lines[0].find(mentions.toStdString()), std::string::npos) << out.lines[0];
        EXPECT_TRUE(is_empty_result(out.result));
    }
    for (const auto& nml : {no_tracks, history(3)})
        EXPECT_TRUE(is_empty_result(preview({nml, {NameMethod::txt_custom, tmp.filePath("nope.txt")}}).result));
}

}  // namespace

// Before a generation, the names as edited since the preview go through the same look-up.
TEST_F(Preview, TheCheckOfEditedNamesFindsWhatThePreviewWouldWarnOf) {
    const QString nml = history(3);
    const auto check = [](const QString& path, const QStringList& names) {
        return jobtest::run_job_sync([&](LogQueue& l, DoneQueue& d) { do_names_check({path, names}, l, d); });
    };
    // Findings come back in the result and not in the log, which stays empty on success.
    const auto out = check(nml, {"Fresh - Name", "Artist 2 - Song 2 (Edit)", "Song 3 Tribute"});
    EXPECT_TRUE(out.lines.empty());
    const auto* found = std::get_if<RealNamesFound>(&out.result);
    ASSERT_TRUE(found);
    // Each credited artist and each title is looked for, besides the whole name.
    EXPECT_EQ(found->lines, (QStringList{"  Artist 2 - Song 2 (Edit)  (“Artist 2”, “Artist 2 - Song 2”, “Song 2”)",
                                         "  Song 3 Tribute  (“Song 3”)"}));
    // Finding nothing still gives RealNamesFound, with no lines. The empty result is kept for a
    // check that failed, as with the absent history below, so a caller can tell the two apart.
    const auto fresh = check(nml, {"Fresh - Name"});
    const auto* none = std::get_if<RealNamesFound>(&fresh.result);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->lines.isEmpty());

    const auto unreadable = check(tmp.filePath("gone.nml"), {"Artist 2 - Song 2"});
    EXPECT_TRUE(is_empty_result(unreadable.result));
    ASSERT_EQ(unreadable.lines.size(), 1u);
    EXPECT_EQ(unreadable.lines[0].rfind("warn|Error: ", 0), 0u) << unreadable.lines[0];
}
