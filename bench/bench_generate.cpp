// Cost of the generation job on synthetic histories with real files and real links in a
// temporary folder. The cost per track should stay flat as the history grows.
#include "../tests/support/history_builder.h"
#include "core/jobs/generate_job.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quillory;

namespace {

void run_generate(benchmark::State& state, bool edited) {
    const int n = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    qputenv("QUILLORY_VOLUME_ROOT", (dir.path() + "/Volumes").toUtf8());
    const QStringList files = generate_fixture::numbered_files(n);
    for (const QString& f : files) generate_fixture::write_bytes(dir.path() + "/Volumes/Vol/Music/" + f, "audio");
    const QString nml = dir.path() + "/History/history_2024y05m17d_22h10m03s.nml";
    generate_fixture::write_bytes(nml, generate_fixture::history_nml(files).toUtf8());

    GenerateRequest request;
    request.nml_path = nml;
    request.method = QStringLiteral("auto");
    request.n_tracks = n;
    if (edited) {
        QStringList names;
        for (int k = 1; k <= n; ++k) names.append(QStringLiteral("Fake %1").arg(k));
        request.editor_names = names;
    }
    for (auto _ : state) {
        LogQueue log_q;
        DoneQueue done_q;
        do_generate(request, log_q, done_q);
        const std::optional<JobResult> result = done_q.try_get();
        if (!result || is_empty_result(*result)) state.SkipWithError("generation failed");
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["us_per_track"] = benchmark::Counter(
        static_cast<double>(n) / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_GenerateEditedNames(benchmark::State& state) { run_generate(state, true); }
void BM_GenerateAuto(benchmark::State& state) { run_generate(state, false); }

}  // namespace

BENCHMARK(BM_GenerateEditedNames)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateAuto)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // resource_path looks beside the program
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
