// Each option of quillory-cli generate, end to end: the real program on a fake volume, once
// without the option and once with it, and what the option is for, read in the files that
// were written. What it changes must show with it and not without it, so that an option
// that stops reaching the job fails here.
#include "cli_run.h"
#include "core/history/history_reading.h"
#include "fake_volume.h"
#include "history_builder.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

constexpr int TRACKS = 8;
// The plays start at 20:00, 240 s apart.
constexpr qint64 FIRST_START = 72000, LAST_START = 72000 + (TRACKS - 1) * 240;
const QString MOCKUP_STEM = QStringLiteral("mockup_history_2024y05m17d_22h10m03s");

QStringList name_list(const QString& prefix) {
    QStringList names;
    for (int k = 1; k <= TRACKS; ++k) names << QStringLiteral("%1 Alpha %2 Bravo - Charlie %2 Delta Echo").arg(prefix).arg(k);
    return names;
}
const QStringList NAMES = name_list(QStringLiteral("Fake"));

// A history of eight plays on the volume Vol, whose collection gives each played track a
// cover. The volume root also holds the start-up disk, where the History folder is, for links
// in a folder of their own.
class Library : public FakeVolume {
public:
    Library() {
        History history = history_of_files(numbered_files(TRACKS));
        for (qsizetype i = 0; i < history.collection.size(); ++i)
            history.collection[i].details = QStringLiteral("<INFO BITRATE=\"320000\" COVERARTID=\"074/COVER%1\"></INFO>\n").arg(i);
        add_audio(numbered_files(TRACKS));
        add_file(QStringLiteral("History/") + STAMPED, history.bytes());
        add_file(QStringLiteral("names.txt"), NAMES.join(QLatin1Char('\n')).toUtf8());
        EXPECT_TRUE(QFile::link("/", volume_root() + "/Macintosh HD"));
    }
    QString nml() const { return history(STAMPED); }
};

// What a generation wrote, as the option's effect is read from it.
struct Written {
    QString path, text;
    QStringList names;        // the sidecar's
    QStringList music_links;  // the links in the music folder
    QList<qint64> starts;
};

QStringList links_in(const QString& folder) {
    QStringList links;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::System, QDir::Name))
        if (info.isSymLink()) links << info.fileName();
    return links;
}

const QStringList GENERATE = {"--method", "txt_custom", "--tracks", QString::number(TRACKS)};

Written generate(const Library& disk, const QStringList& args) {
    const CliResult r = run_cli(disk, QStringList{"generate", disk.nml(), "--names-file", disk.path("names.txt")} + GENERATE + args);
    EXPECT_EQ(r.exit_code, 0) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
    Written w;
    w.path = QString::fromUtf8(r.out.trimmed());
    w.text = QString::fromUtf8(read_file(w.path));
    QString sidecar = w.path;
    sidecar.replace(QStringLiteral(".nml"), QStringLiteral(".fakenames.txt"));
    w.names = QString::fromUtf8(read_file(sidecar)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    w.music_links = links_in(disk.music());
    w.starts = quillory::start_times(w.text);
    return w;
}

struct Case {
    QString name;
    QStringList option;       // given only to the second run
    QStringList both = {};    // given to both runs
    std::function<void(const Library&)> before = nullptr;  // what the disk holds before both runs
    std::function<bool(const Written&)> shows = nullptr;   // the option's effect
};

}  // namespace

TEST(CliMockupOptions, EachShowsInTheWrittenFilesOnlyWhenGiven) {
    const QString date = QString::number(2023 * 65536 + 12 * 256 + 31);
    // The names that the seed 77 draws, as the environment gives it to a preview.
    QStringList seeded;
    {
        const Library disk;
        seeded = QString::fromUtf8(run_cli(disk,
                                           QStringList{"preview", disk.nml(), "--names-file", disk.path("names.txt"),
                                                       "--cross", "--scramble"} + GENERATE,
                                           {{"QUILLORY_SEED", "77"}})
                                       .out)
                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(seeded.size(), TRACKS);
    }
    const Case cases[] = {
        {"--no-cover-art", {"--no-cover-art"}, {}, nullptr,
         // The cover goes, and nothing else of the entries' INFO.
         [](const Written& w) { return !w.text.contains("COVERARTID") && w.text.count("BITRATE=\"320000\"") == TRACKS; }},
        {"--own-links-folder", {"--own-links-folder"}, {}, nullptr,
         [](const Written& w) {
             static const QRegularExpression in_own_folder("KEY=\"[^\"]*/:History/:" + MOCKUP_STEM + "\\.links/:[^\"/]+\"");
             return w.music_links.isEmpty() && w.text.count(in_own_folder) == TRACKS;
         }},
        {"--date", {"--date", "2023-12-31"}, {}, nullptr,
         [&](const Written& w) {
             return QFileInfo(w.path).fileName() == "mockup_history_2023y12m31d_22h10m03s.nml" &&
                    w.text.count("STARTDATE=\"" + date + "\"") == TRACKS;
         }},
        {"--start-nudge", {"--start-nudge", "7"}, {}, nullptr,
         [](const Written& w) { return w.starts.first() == FIRST_START + 420 && w.starts.last() == LAST_START + 420; }},
        // Less than the last gap of 4 minutes: a longer one would start the last track first.
        {"--end-nudge", {"--end-nudge", "-3"}, {}, nullptr,
         [](const Written& w) { return w.starts.first() == FIRST_START && w.starts.last() == LAST_START - 180; }},
        {"--tracks", {"--tracks", "5"}, {}, nullptr,
         [](const Written& w) { return w.starts.size() == 5 && w.text.contains("ENTRIES=\"5\" TYPE=\"PROTOCOL\""); }},
        // An earlier mockup of this history, with links of its own names.
        {"--clean-first", {"--clean-first"}, {},
         [](const Library& disk) {
             disk.add_file("old.txt", name_list("Old").join('\n').toUtf8());
             ASSERT_EQ(run_cli(disk, {"generate", disk.nml(), "--edited-names", disk.path("old.txt"), "--tracks",
                                      QString::number(TRACKS), "--date", "2020-01-01"})
                           .exit_code,
                       0);
         },
         [](const Written& w) {
             return QDir(QFileInfo(w.path).path()).entryList({"mockup_history_2020y*"}, QDir::Files).isEmpty() &&
                    w.music_links.filter(QRegularExpression("^Old ")).isEmpty() && w.music_links.size() == TRACKS;
         }},
        {"--seed", {"--seed", "77"}, {"--cross", "--scramble"}, nullptr, [&](const Written& w) { return w.names == seeded; }},
        {"--cross", {"--cross"}, {"--seed", "5"}, nullptr, [](const Written& w) { return w.names != NAMES; }},
        {"--scramble", {"--scramble"}, {"--seed", "5"}, nullptr, [](const Written& w) { return w.names != NAMES; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        for (const bool given : {false, true}) {
            const Library disk;
            if (c.before) c.before(disk);
            const Written w = generate(disk, c.both + (given ? c.option : QStringList{}));
            ASSERT_FALSE(w.starts.isEmpty()) << "no mockup written";
            EXPECT_EQ(c.shows(w), given) << (given ? "not shown with the option" : "shown without it") << "\n"
                                         << w.path.toStdString() << "\n" << w.names.join('\n').toStdString();
        }
    }
}
