// The local name methods on a preview's worth of tracks.

#include "core/names/name_dispatcher.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace quillory;

namespace {

// Times _generate_names on 35 raw names, once for each of the four methods chosen at registration.
// The raw and cleaned lists are built by the same numbering, so one index means the same track in
// both. These lists, the built-in names and the finder over all 70 texts are prepared before the
// timed loop.
QStringList raw_names() {
    QStringList names;
    for (int i = 1; i <= 35; ++i)
        names.append(QStringLiteral("%1. Artist %2 &amp; The Band - Song Title %3 (Original Mix) [feat. Guest]")
                         .arg(i, 2, 10, QLatin1Char('0'))
                         .arg(i * 7)
                         .arg(i));
    return names;
}

void BM_GenerateNames(benchmark::State& state, NameMethod method) {
    const QStringList raw = raw_names();
    QStringList clean;
    for (int i = 1; i <= 35; ++i) clean.append(QStringLiteral("Artist %1 and The Band - Song Title %2").arg(i * 7).arg(i));
    const LogFn log = [](const QString&, LogTag) {};
    const QStringList list = builtin_name_list();
    const text::RealTextFinder real({.others = raw + clean});
    for (auto _ : state) {
        NameStock stock(list, real);
        benchmark::DoNotOptimize(_generate_names(NameChoice{method}, raw, clean, log, stock));
    }
}

BENCHMARK_CAPTURE(BM_GenerateNames, auto, NameMethod::auto_generate)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GenerateNames, shuffle_mix, NameMethod::shuffle_mix)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GenerateNames, word_scramble, NameMethod::word_scramble)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GenerateNames, txt_default, NameMethod::txt_default)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // resource_path needs the program's folder
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
