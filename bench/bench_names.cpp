// Clean-up and swap rules over 100,000 display names of the kind found in history files.
#include "core/names/remixers.h"
#include "core/names/sanitize.h"
#include "core/names/swap_names.h"
#include "core/support/random_source.h"

#include <benchmark/benchmark.h>

namespace {

// Times three name functions over one shared list of 100,000 raw names and reports names per
// second. Eight shapes take turns, 12,500 names each, and the index put into each name keeps them
// distinct. Sanitizing and remixing take the raw names; the swap rules take names cleaned
// beforehand, outside the timing.
QStringList raw_names(int n) {
    const QStringList shapes = {
        "%1 - Queen - Bohemian Rhapsody (Remastered 2011)",
        "%1_Artist_%1_-_Title_(Radio_Edit)",
        "Someone %1 - Song (feat. Guest %1) [HD]",
        "AC/DC - Thunderstruck %1 (Live Version)",
        "The Killers &amp; Friends - Somebody Told Me %1",
        "Band %1 - Track (12\u2019 Version) (Official Music Video)",
        "\U0001D518nicode %1 - \U0001F3B5 Tune (Club Mix)",
        "%1. Plain Artist - Plain Title",
    };
    QStringList names;
    names.reserve(n);
    // One arg call fills every %1 in the shape: i = 9 picks shape 1 and gives
    // 9_Artist_9_-_Title_(Radio_Edit).
    for (int i = 0; i < n; ++i) names << shapes[i % shapes.size()].arg(i);
    return names;
}

const QStringList& names() {
    static const QStringList list = raw_names(100000);
    return list;
}

void BM_sanitize_100k(benchmark::State& state) {
    for (auto _ : state) {
        for (const QString& n : names()) benchmark::DoNotOptimize(quillory::sanitize_track_name(n));
    }
    state.SetItemsProcessed(state.iterations() * names().size());
}
BENCHMARK(BM_sanitize_100k)->Unit(benchmark::kMillisecond);

QStringList clean_names() {
    QStringList clean;
    for (const QString& n : names()) clean << quillory::sanitize_track_name(n);
    return clean;
}

// The swap rules with a run's stock: once the built-in list is spent, every untouched name
// is invented and looked up in the real texts of all the names.
void BM_auto_fake_name_100k(benchmark::State& state) {
    const QStringList clean = clean_names();
    const quillory::text::RealTextFinder real({.others = clean});
    const QStringList list = quillory::builtin_name_list();
    for (auto _ : state) {
        state.PauseTiming();
        // Naming uses up the stock, so each iteration gets a new one. Without it, later passes
        // would start with the built-in list already spent and measure different work.
        quillory::NameStock stock(list, real);
        state.ResumeTiming();
        for (const QString& n : clean) benchmark::DoNotOptimize(quillory::auto_fake_name(n, stock));
    }
    state.SetItemsProcessed(state.iterations() * clean.size());
}
BENCHMARK(BM_auto_fake_name_100k)->Unit(benchmark::kMillisecond);

void BM_remixers_100k(benchmark::State& state) {
    // The fixed seed makes the random choices repeat from run to run. It is set once before the
    // loop, so successive iterations continue the same sequence.
    quillory::rnd::reseed(1);
    for (auto _ : state) benchmark::DoNotOptimize(quillory::apply_chaos(names(), true, true));
    state.SetItemsProcessed(state.iterations() * names().size());
}
BENCHMARK(BM_remixers_100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
