// Deep clean-up over a large history folder, against merely reading the same files.
// The clean-up should cost little more than the reading itself.

#include "core/history/history_reading.h"
#include "core/jobs/cleanup_job.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quillory;

namespace {

constexpr int HISTORY_FILES = 500;
constexpr int TRACKS_PER_FILE = 300;
constexpr int CRATES = 8;
constexpr int LINKS_PER_CRATE = 20;

struct Folder {
    QTemporaryDir tmp;
    QStringList histories;

    QString crate(int c) const { return tmp.filePath(QStringLiteral("Volumes/Vol/Music/Crate %1").arg(c)); }

    Folder() {
        qputenv("QUILLORY_VOLUME_ROOT", QFile::encodeName(tmp.filePath("Volumes")));
        QDir().mkpath(tmp.filePath("History"));
        for (int c = 0; c < CRATES; ++c) {
            QDir().mkpath(crate(c));
            QFile(crate(c) + "/real.mp3").open(QIODevice::WriteOnly);
        }
        for (int f = 0; f < HISTORY_FILES; ++f) {
            // Shaped like Traktor's: a collection entry per track, then the history playlist.
            QString collection, playlist;
            for (int t = 0; t < TRACKS_PER_FILE; ++t) {
                const int id = (f * 37 + t * 11) % 5000;
                const QString file = QStringLiteral("Artist %1 &amp; Friend - Title %2 (Original Mix).mp3").arg(id).arg(t);
                const QString dir = QStringLiteral("/:Music/:Crate %1/:").arg(id % CRATES);
                collection += QStringLiteral(
                    "<ENTRY MODIFIED_DATE=\"2024/1/1\" MODIFIED_TIME=\"1000\" TITLE=\"Title %1 (Original Mix)\" "
                    "ARTIST=\"Artist %2 &amp; Friend\"><LOCATION DIR=\"%3\" FILE=\"%4\" VOLUME=\"Vol\" "
                    "VOLUMEID=\"Vol\"></LOCATION>\n<INFO BITRATE=\"320000\" GENRE=\"House\" KEY=\"8m\" "
                    "PLAYCOUNT=\"3\" PLAYTIME=\"412\" PLAYTIME_FLOAT=\"411.5\" IMPORT_DATE=\"2024/1/1\" "
                    "FLAGS=\"12\" FILESIZE=\"16000\"></INFO>\n<TEMPO BPM=\"124.000000\" BPM_QUALITY=\"100.000000\">"
                    "</TEMPO>\n<LOUDNESS PEAK_DB=\"-0.5\" PERCEIVED_DB=\"-1.2\" ANALYZED_DB=\"-1.2\"></LOUDNESS>\n"
                    "<MUSICAL_KEY VALUE=\"21\"></MUSICAL_KEY>\n</ENTRY>\n")
                                  .arg(t).arg(id).arg(dir, file);
                playlist += QStringLiteral(
                    "<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"Vol%1%2\"></PRIMARYKEY>\n<EXTENDEDDATA DECK=\"%3\" "
                    "DURATION=\"411.5\" EXTENDEDTYPE=\"HistoryData\" PLAYEDPUBLIC=\"1\" STARTDATE=\"132712449\" "
                    "STARTTIME=\"%4\"></EXTENDEDDATA>\n</ENTRY>\n")
                                .arg(dir, file).arg(t % 2).arg(72000 + t * 300);
            }
            const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
                                                "<NML VERSION=\"19\"><COLLECTION ENTRIES=\"%1\">")
                                     .arg(TRACKS_PER_FILE) +
                                 collection +
                                 QStringLiteral("</COLLECTION>\n<PLAYLISTS><NODE TYPE=\"PLAYLIST\" NAME=\"HISTORY\">"
                                                "<PLAYLIST ENTRIES=\"%1\" TYPE=\"PROTOCOL\" UUID=\"x\">\n")
                                     .arg(TRACKS_PER_FILE) +
                                 playlist + QStringLiteral("</PLAYLIST></NODE></PLAYLISTS></NML>\n");
            const QString path = tmp.filePath(QStringLiteral("History/history_%1.nml").arg(f));
            QFile out(path);
            out.open(QIODevice::WriteOnly);
            out.write(text.toUtf8());
            histories.append(path);
        }
    }

    void make_links() const {
        for (int c = 0; c < CRATES; ++c)
            for (int l = 0; l < LINKS_PER_CRATE; ++l)
                QFile::link(crate(c) + "/real.mp3", crate(c) + QStringLiteral("/fake %1.mp3").arg(l));
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

void BM_ReadHistoryFiles(benchmark::State& state) {
    const Folder& f = folder();
    for (auto _ : state)
        for (const QString& path : f.histories) benchmark::DoNotOptimize(read_history_file(path).size());
}

void BM_ReadHistoryTracks(benchmark::State& state) {
    const Folder& f = folder();
    for (auto _ : state)
        for (const QString& path : f.histories)
            benchmark::DoNotOptimize(get_history_tracks(read_history_file(path), ALL_TRACKS).size());
}

void BM_DeepCleanup(benchmark::State& state) {
    const Folder& f = folder();
    for (auto _ : state) {
        state.PauseTiming();
        f.make_links();
        state.ResumeTiming();
        LogQueue log_q;
        DoneQueue done_q;
        do_deep_cleanup(f.tmp.filePath("History"), log_q, done_q);
        benchmark::DoNotOptimize(done_q.try_get());
    }
}

BENCHMARK(BM_ReadHistoryFiles)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadHistoryTracks)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DeepCleanup)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
