// The clean-up over a history folder, against merely reading the same files: the scan (what
// `quillory-cli cleanup FOLDER` reports without --yes), the command line's dry run as a whole
// process, and the deep clean-up job. Each should cost little more than the reading itself.
// Two folders: 300 histories of 100 tracks, and 500 of 300.
//
//   build/bench_cleanup [--benchmark_filter=...]

#include "../tests/support/history_builder.h"
#include "core/history/history_reading.h"
#include "core/jobs/cleanup_job.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <map>
#include <memory>

using namespace quillory;

namespace {

constexpr int CRATES = 8;
constexpr int LINKS_PER_CRATE = 20;

QString cli_path;  // quillory-cli beside this program

struct Folder {
    QTemporaryDir tmp;
    QStringList histories;

    QString crate(int c) const { return tmp.filePath(QStringLiteral("Volumes/Vol/Music/Crate %1").arg(c)); }
    QString history_dir() const { return tmp.filePath("History"); }
    QString volume_root() const { return tmp.filePath("Volumes"); }

    Folder(int history_files, int tracks_per_file) {
        QDir().mkpath(tmp.filePath("History"));
        for (int c = 0; c < CRATES; ++c) {
            QDir().mkpath(crate(c));
            QFile(crate(c) + "/real.mp3").open(QIODevice::WriteOnly);
        }
        for (int f = 0; f < history_files; ++f) {
            // Shaped like Traktor's: a collection entry per track, then the history playlist.
            testsupport::History h;
            for (int t = 0; t < tracks_per_file; ++t) {
                const int id = (f * 37 + t * 11) % 5000;
                const QString key = QStringLiteral("Vol/:Music/:Crate %1/:Artist %2 &amp; Friend - Title %3 (Original Mix).mp3")
                                        .arg(id % CRATES).arg(id).arg(t);
                h.collection.append(
                    {key,
                     QStringLiteral("MODIFIED_DATE=\"2024/1/1\" MODIFIED_TIME=\"1000\" TITLE=\"Title %1 (Original Mix)\" "
                                    "ARTIST=\"Artist %2 &amp; Friend\"").arg(t).arg(id),
                     QStringLiteral("<INFO BITRATE=\"320000\" GENRE=\"House\" KEY=\"8m\" PLAYCOUNT=\"3\" PLAYTIME=\"412\" "
                                    "PLAYTIME_FLOAT=\"411.5\" IMPORT_DATE=\"2024/1/1\" FLAGS=\"12\" FILESIZE=\"16000\"></INFO>\n"
                                    "<TEMPO BPM=\"124.000000\" BPM_QUALITY=\"100.000000\"></TEMPO>\n<LOUDNESS PEAK_DB=\"-0.5\" "
                                    "PERCEIVED_DB=\"-1.2\" ANALYZED_DB=\"-1.2\"></LOUDNESS>\n<MUSICAL_KEY VALUE=\"21\"></MUSICAL_KEY>\n")});
                h.plays.append({key, t % 2, QStringLiteral("411.5"), 72000 + t * 300});
            }
            const QString path = tmp.filePath(QStringLiteral("History/history_%1.nml").arg(f));
            QFile out(path);
            out.open(QIODevice::WriteOnly);
            out.write(h.bytes());
            histories.append(path);
        }
    }

    void make_links() const {
        for (int c = 0; c < CRATES; ++c)
            for (int l = 0; l < LINKS_PER_CRATE; ++l)
                QFile::link(crate(c) + "/real.mp3", crate(c) + QStringLiteral("/fake %1.mp3").arg(l));
    }
};

// One folder per shape, made on first use; every volume root points at its own folder.
const Folder& folder(const benchmark::State& state) {
    static std::map<std::pair<int, int>, std::unique_ptr<Folder>> made;
    auto& f = made[{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))}];
    if (!f) f = std::make_unique<Folder>(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    qputenv("QUILLORY_VOLUME_ROOT", QFile::encodeName(f->volume_root()));
    return *f;
}

void BM_ReadHistoryFiles(benchmark::State& state) {
    const Folder& f = folder(state);
    for (auto _ : state)
        for (const QString& path : f.histories) benchmark::DoNotOptimize(read_history_file(path).size());
}

void BM_ReadHistoryTracks(benchmark::State& state) {
    const Folder& f = folder(state);
    for (auto _ : state)
        for (const QString& path : f.histories)
            benchmark::DoNotOptimize(get_history_tracks(read_history_file(path), ALL_TRACKS).size());
}

// What the dry run computes: the folder's files, their music directories, the links there.
void BM_CleanupScan(benchmark::State& state) {
    const Folder& f = folder(state);
    f.make_links();
    for (auto _ : state) benchmark::DoNotOptimize(scan_for_cleanup(f.history_dir()).symlinks.links.size());
}

// The same as a user runs it: `quillory-cli cleanup FOLDER`, process start included.
void BM_CliCleanupDryRun(benchmark::State& state) {
    const Folder& f = folder(state);
    f.make_links();
    for (auto _ : state) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUILLORY_VOLUME_ROOT", f.volume_root());
        p.setProcessEnvironment(env);
        p.start(cli_path, {"cleanup", f.history_dir()});
        if (!p.waitForFinished(-1) || p.exitCode() != 0) state.SkipWithError("quillory-cli cleanup failed");
    }
}

void BM_DeepCleanup(benchmark::State& state) {
    const Folder& f = folder(state);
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

// The machine is shared: the fastest of a few repetitions is the figure to compare.
void shapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"files", "tracks"})->Args({300, 100})->Args({500, 300})->Unit(benchmark::kMillisecond)->Iterations(8);
    b->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    });
}

BENCHMARK(BM_ReadHistoryFiles)->Apply(shapes);
BENCHMARK(BM_ReadHistoryTracks)->Apply(shapes);
BENCHMARK(BM_CleanupScan)->Apply(shapes);
BENCHMARK(BM_CliCleanupDryRun)->Apply(shapes);
BENCHMARK(BM_DeepCleanup)->Apply(shapes);

}  // namespace

int main(int argc, char** argv) {
    const QString self = QFile::decodeName(argv[0]);
    cli_path = self.left(self.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("quillory-cli");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
