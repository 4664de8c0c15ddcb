// Cost of the generation job on synthetic histories with real files and real links in a
// temporary folder. The cost per track should stay flat as the history grows.
#include "../tests/support/history_builder.h"
#include "core/history/history_reading.h"
#include "core/jobs/generate_job.h"
#include "core/jobs/mockup_check.h"
#include "core/text/utf8_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <map>
#include <memory>
#include <benchmark/benchmark.h>

using namespace quillory;

namespace {

// Links from a run before: a second run over the same history finds them all in place; a
// first run finds none (they are removed outside the timing).
enum class Links { kept, removed };

bool write_bytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A volume tree in the folder (the volume root points there) with n audio files and a
// history playing them; gives the history's path.
QString fake_volume(const QString& folder, int n) {
    qputenv("QUILLORY_VOLUME_ROOT", (folder + "/Volumes").toUtf8());
    const QStringList files = testsupport::numbered_files(n);
    for (const QString& f : files) write_bytes(folder + "/Volumes/Vol/Music/" + f, "audio");
    const QString nml = folder + "/History/history_2024y05m17d_22h10m03s.nml";
    write_bytes(nml, testsupport::history_of_files(files).bytes());
    return nml;
}

void run_generate(benchmark::State& state, bool edited, Links links = Links::kept) {
    const int n = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString nml = fake_volume(dir.path(), n);

    GenerateRequest request;
    request.nml_path = nml;
    request.names.method = NameMethod::auto_generate;
    request.mockup.tracks = n;
    if (edited) {
        QStringList names;
        for (int k = 1; k <= n; ++k) names.append(QStringLiteral("Fake %1").arg(k));
        request.edited_names = names;
    }
    for (auto _ : state) {
        LogQueue log_q;
        DoneQueue done_q;
        do_generate(request, log_q, done_q);
        const std::optional<JobResult> result = done_q.try_get();
        if (!result || is_empty_result(*result)) state.SkipWithError("generation failed");
        if (links == Links::removed) {
            state.PauseTiming();
            QDirIterator it(dir.path() + "/Volumes/Vol/Music", QDir::System | QDir::Files);
            while (it.hasNext()) {
                const QString path = it.next();
                if (QFileInfo(path).isSymLink()) QFile::remove(path);
            }
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    // An inverted rate prints as a time: seconds per track with an SI prefix (e.g. 46u s).
    state.counters["per_track"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One generated mockup per size, kept for the read-back benchmarks below.
struct Generated {
    QTemporaryDir dir;
    QString nml, mockup;
    text::RealTextFinder real;
    PlayerView source;  // the history as a player shows it
    MockupPlan plan;
};

const Generated& generated(int n) {
    static std::map<int, std::unique_ptr<Generated>> made;
    if (auto it = made.find(n); it != made.end()) return *it->second;
    auto g = std::make_unique<Generated>();
    g->nml = fake_volume(g->dir.path(), n);
    GenerateRequest request;
    request.nml_path = g->nml;
    request.names.method = NameMethod::auto_generate;
    request.mockup.tracks = n;
    LogQueue log_q;
    DoneQueue done_q;
    do_generate(request, log_q, done_q);
    const std::optional<JobResult> result = done_q.try_get();
    if (result && std::holds_alternative<MockupWritten>(*result)) g->mockup = std::get<MockupWritten>(*result).path;
    // Every file's name and its artist and title, as the job gathers them.
    text::RealTexts texts;
    for (const QString& f : testsupport::numbered_files(n)) {
        texts.others << f.chopped(4);
        texts.credits << f.section(" - ", 0, 0);
        texts.titles << f.section(" - ", 1).chopped(4);
    }
    g->real = text::RealTextFinder(texts);
    qputenv("QUILLORY_VOLUME_ROOT", (g->dir.path() + "/Volumes").toUtf8());
    g->source = player_view_of_text(read_history_file(g->nml));
    g->plan.names = read_utf8_file(sidecar_path_for(g->mockup)).split('\n');
    return *(made[n] = std::move(g));
}

// What the job does first with the source: read it and take its plays.
void BM_ReadHistory(benchmark::State& state) {
    const Generated& g = generated(int(state.range(0)));
    qputenv("QUILLORY_VOLUME_ROOT", (g.dir.path() + "/Volumes").toUtf8());
    for (auto _ : state) benchmark::DoNotOptimize(get_history_tracks(read_history_file(g.nml), ALL_TRACKS));
}

// The read-back of the written mockup, links tested on disk; should cost no more than the above.
void BM_CheckMockup(benchmark::State& state) {
    const Generated& g = generated(int(state.range(0)));
    qputenv("QUILLORY_VOLUME_ROOT", (g.dir.path() + "/Volumes").toUtf8());
    for (auto _ : state) {
        const MockupCheck check = check_mockup(g.mockup, sidecar_path_for(g.mockup), g.source, g.plan, g.real);
        if (!check.problems.isEmpty()) state.SkipWithError(check.problems.first().toUtf8().constData());
    }
}

// The floor under the read-back: the XML reader alone going through the mockup.
void BM_XmlReaderAlone(benchmark::State& state) {
    const Generated& g = generated(int(state.range(0)));
    for (auto _ : state) {
        QFile file(g.mockup);
        if (!file.open(QIODevice::ReadOnly)) state.SkipWithError("no mockup");
        QXmlStreamReader xml(file.readAll());
        qsizetype elements = 0;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement) ++elements;
        benchmark::DoNotOptimize(elements);
    }
}

void BM_GenerateEditedNames(benchmark::State& state) { run_generate(state, true); }
void BM_GenerateAuto(benchmark::State& state) { run_generate(state, false); }
void BM_GenerateFirstRun(benchmark::State& state) { run_generate(state, true, Links::removed); }

}  // namespace

BENCHMARK(BM_GenerateEditedNames)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateFirstRun)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateAuto)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHistory)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckMockup)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlReaderAlone)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // resource_path looks beside the program
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
