// The clean-up of a history folder, against merely reading the mockups' records: what it
// would remove (what `quillory-cli cleanup FOLDER` reports), the command line's dry run as a
// whole process, and the clean-up job. Each should cost little more than reading the records
// and listing the music folders. Shapes: mockups with records, 20 links each, over 8 music
// folders; the same beside 100,000 links of the user's in one of them; and mockups written
// before records, whose links are found by their names. A recorded link is removed by a move to
// a private name, a check and an unlink, and only from the folders the mockup's plays name,
// which the scan reads from each mockup.
//
//   build/bench_cleanup [--benchmark_filter=...]

#include "../tests/support/history_builder.h"
#include "core/jobs/cleanup_job.h"
#include "core/jobs/history_folder.h"
#include "core/jobs/link_record.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

using namespace quillory;

namespace {

constexpr int CRATES = 8;
constexpr int LINKS_PER_MOCKUP = 20;

QString cli_path;  // quillory-cli beside this program

void write(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
}

struct Folder {
    QTemporaryDir tmp;
    QStringList records;

    QString crate(int c) const { return tmp.filePath(QStringLiteral("Volumes/Vol/Music/Crate %1").arg(c)); }
    QString history_dir() const { return tmp.filePath("History"); }
    QString volume_root() const { return tmp.filePath("Volumes"); }

    Folder(int mockups, int user_links, bool recorded) {
        QDir().mkpath(history_dir());
        for (int c = 0; c < CRATES; ++c) {
            QDir().mkpath(crate(c));
            write(crate(c) + "/real.mp3", "audio");
        }
        for (int u = 0; u < user_links; ++u) QFile::link(crate(0) + "/real.mp3", crate(0) + QStringLiteral("/user %1.mp3").arg(u));
        for (int m = 0; m < mockups; ++m) {
            const int c = m % CRATES;
            const QString mockup = history_dir() + QStringLiteral("/mockup_history_%1.nml").arg(m);
            LinkRecord record{QStringLiteral("history_%1.nml").arg(m), {}};
            QStringList keys, names;
            for (int l = 0; l < LINKS_PER_MOCKUP; ++l) {
                const QString name = QStringLiteral("Fake %1 - Title %2").arg(m).arg(l);
                const QString link = crate(c) + "/" + name + ".mp3";
                QFile::link(crate(c) + "/real.mp3", link);
                record.links.append({link, crate(c) + "/real.mp3"});
                keys.append(QStringLiteral("Vol/:Music/:Crate %1/:%2.mp3").arg(c).arg(name));
                names.append(name);
            }
            write(mockup, testsupport::history_of(keys).bytes());
            write(sidecar_path_for(mockup), names.join('\n').toUtf8());
            if (recorded) {
                write(link_record_path_for(mockup), link_record_text(record).toUtf8());
                records.append(link_record_path_for(mockup));
            }
        }
    }
};

// One folder per shape, made on first use; every volume root points at its own folder.
const Folder& folder(const benchmark::State& state) {
    static std::map<std::tuple<int64_t, int64_t, int64_t>, std::unique_ptr<Folder>> made;
    auto& f = made[{state.range(0), state.range(1), state.range(2)}];
    if (!f) f = std::make_unique<Folder>(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
    qputenv("QUILLORY_VOLUME_ROOT", QFile::encodeName(f->volume_root()));
    return *f;
}

void BM_ReadRecords(benchmark::State& state) {
    const Folder& f = folder(state);
    for (auto _ : state)
        for (const QString& path : f.records) benchmark::DoNotOptimize(read_link_record(path).links.size());
}

// What the dry run computes: the mockups, their links, the user's links beside them.
void BM_CleanupWork(benchmark::State& state) {
    const Folder& f = folder(state);
    for (auto _ : state) benchmark::DoNotOptimize(cleanup_work(f.history_dir(), std::nullopt).mockups.size());
}

// The same as a user runs it: `quillory-cli cleanup FOLDER`, process start included.
void BM_CliCleanupDryRun(benchmark::State& state) {
    const Folder& f = folder(state);
    for (auto _ : state) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUILLORY_VOLUME_ROOT", f.volume_root());
        p.setProcessEnvironment(env);
        p.start(cli_path, {"cleanup", f.history_dir()});
        if (!p.waitForFinished(-1) || p.exitCode() != 0) state.SkipWithError("quillory-cli cleanup failed");
    }
}

// The job removes what it counts: each round gets a folder of its own, made untimed.
void BM_DeepCleanup(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Folder f(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
        qputenv("QUILLORY_VOLUME_ROOT", QFile::encodeName(f.volume_root()));
        state.ResumeTiming();
        LogQueue log_q;
        DoneQueue done_q;
        do_deep_cleanup(f.history_dir(), log_q, done_q);
        const std::optional<JobResult> result = done_q.try_get();
        state.PauseTiming();
        // A figure counts only for a clean-up that removed everything it counted.
        const CleanupDone* done = result ? std::get_if<CleanupDone>(&*result) : nullptr;
        if (!done || !done->complete() || !cleanup_work(f.history_dir(), std::nullopt).mockups.isEmpty())
            state.SkipWithError("the clean-up left something behind");
        state.ResumeTiming();
    }
}

// The machine is shared: the fastest of a few repetitions is the figure to compare.
void shapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"mockups", "user_links", "recorded"})
        ->Args({300, 0, 1})
        ->Args({300, 100000, 1})
        ->Args({300, 0, 0})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(4);
    b->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    });
}

BENCHMARK(BM_ReadRecords)->Apply(shapes);
BENCHMARK(BM_CleanupWork)->Apply(shapes);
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
