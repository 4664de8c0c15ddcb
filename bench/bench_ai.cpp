// Prompt building and the unchanged-artist repair on a set-sized list of 35 tracks.
#include "core/ai/ai_prompt.h"

#include <benchmark/benchmark.h>

namespace {

QStringList tracks(const QString& artist_tail, const QString& title_tail) {
    const QStringList artists = {"ABBA", "Queen", "Fleetwood Mac", "Đorđe Balašević", "INXS", "Dire Straits", "Blondie"};
    QStringList out;
    for (int i = 0; i < 35; ++i)
        out << artists[i % artists.size()] + artist_tail + " - Song Number " + QString::number(i) + title_tail;
    return out;
}

void BM_build_prompt(benchmark::State& state) {
    const QStringList names = tracks("", " (Extended Mix)");
    for (auto _ : state) benchmark::DoNotOptimize(quillory::build_prompt(names));
}
BENCHMARK(BM_build_prompt);

// Every fake artist equals the real one, so every name takes the repair.
void BM_fix_unchanged_artists(benchmark::State& state) {
    const QStringList real = tracks("", "");
    const QStringList fake = tracks("", " Parody");
    for (auto _ : state) benchmark::DoNotOptimize(quillory::fix_unchanged_artists(fake, real));
}
BENCHMARK(BM_fix_unchanged_artists);

}  // namespace

BENCHMARK_MAIN();
