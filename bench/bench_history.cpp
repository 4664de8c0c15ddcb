// History reading and rewriting on synthetic histories of growing size: reading should cost a
// small multiple of loading the file, renaming every track should grow linearly, and a
// generation over a history with one huge title should take memory in proportion to it.

#include "../tests/support/history_builder.h"
#include "core/history/history_reading.h"
#include "core/history/playlist_rewrite.h"
#include "core/jobs/generate_job.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <sys/resource.h>

using namespace quillory;

namespace {

// Builds synthetic histories and times the readers and the renaming on them. The reading
// benchmarks share files cached per size in megabytes and report bytes per second against the size
// on disk, so their rates compare directly with BM_LoadBytes, which only loads the file. Those
// that work on decoded text load it before the timed loop. The renaming benchmark skips the files
// and builds its text from a track count.
QString key_of(int i) { return QStringLiteral("Drive/:Music/:Set %1/:Artist %2 &amp; Friend - Title %2.mp3").arg(i % 50).arg(i); }

// Collection entries about the size Traktor writes, then the history playlist.
QString synthetic_history(int tracks) {
    testsupport::History h;
    for (int i = 0; i < tracks; ++i) {
        const QString n = QString::number(i);
        h.collection.append(
            {key_of(i),
             QStringLiteral("MODIFIED_DATE=\"2024/1/1\" MODIFIED_TIME=\"39166\" AUDIO_ID=\"") + QString(200, QLatin1Char('A')) +
                 QStringLiteral("\" TITLE=\"Title ") + n + QStringLiteral("\" ARTIST=\"Artist ") + n + QStringLiteral(" &amp; Friend\""),
             QStringLiteral("<ALBUM TITLE=\"Album\"></ALBUM>\n<INFO BITRATE=\"320000\" GENRE=\"House\" PLAYCOUNT=\"1\" "
                            "PLAYTIME=\"300\" PLAYTIME_FLOAT=\"300.123\" IMPORT_DATE=\"2024/1/1\" FLAGS=\"12\"></INFO>\n"
                            "<TEMPO BPM=\"124.0\"></TEMPO>\n<CUE_V2 NAME=\"AutoGrid\" DISPL_ORDER=\"0\" TYPE=\"4\" "
                            "START=\"34.2\" LEN=\"0\" REPEATS=\"-1\" HOTCUE=\"0\"></CUE_V2>\n")});
        // Start times advance 250 seconds a play and wrap at midnight: play 185 starts at 86250,
        // play 186 at 86500 - 86400 = 100. Durations cycle from 240.5 to 299.5.
        h.plays.append({key_of(i), i % 2, QString::number(240 + i % 60) + QStringLiteral(".5"), (40000 + 250 * i) % 86400});
    }
    return h.text();
}

// One history file of about `megabytes` MB per size, made once.
const QString& history_file(int megabytes) {
    // Both statics last until the program ends, so the folder is not removed while a benchmark
    // still reads from it. A std::map keeps its elements in place, so a returned reference
    // survives later insertions.
    static QTemporaryDir dir;
    static std::map<int, QString> paths;
    if (auto it = paths.find(megabytes); it != paths.end()) return it->second;
    const QString path = dir.filePath(QStringLiteral("history_%1mb.nml").arg(megabytes));
    const QByteArray one = synthetic_history(1000).toUtf8();
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // The track count is scaled from the byte size of a 1000-track sample: if that were 1,000,000
    // bytes, 5 MB would give 5,242,880,000 / 1,000,000 = 5242 tracks. The product exceeds a 32-bit
    // int, hence qint64. The size is approximate, since longer track numbers make later entries
    // larger.
    f.write(synthetic_history(int(qint64(megabytes) * 1024 * 1024 * 1000 / one.size())).toUtf8());
    return paths[megabytes] = path;
}

void BM_LoadBytes(benchmark::State& state) {
    const QString& path = history_file(int(state.range(0)));
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(f.readAll());
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

void BM_ReadHistoryFile(benchmark::State& state) {
    const QString& path = history_file(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(read_history_file(path));
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

void BM_GetHistoryTracks(benchmark::State& state) {
    const QString& path = history_file(int(state.range(0)));
    const QString text = read_history_file(path);
    for (auto _ : state) benchmark::DoNotOptimize(get_history_tracks(text, ALL_TRACKS));
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

// One reader over the whole text or its playlist section, as the window and the jobs call them.
template <typename Read>
void read_each(benchmark::State& state, Read read) {
    const QString& path = history_file(int(state.range(0)));
    const QString text = read_history_file(path);
    // The section is found once, untimed, and dereferenced without a test because the synthetic
    // text has a playlist. The view below points into text, which must stay alive and unchanged
    // through the loop.
    const TextSpan span = *playlist_section(text);
    const QStringView section = QStringView(text).mid(span.start, span.size());
    for (auto _ : state) benchmark::DoNotOptimize(read(QStringView(text), section));
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

void BM_PlaylistSectionAndEntries(benchmark::State& state) {
    read_each(state, [](QStringView text, QStringView) {
        // The section passed in is ignored and searched for again, so that finding it counts
        // towards the time.
        const TextSpan span = *playlist_section(text);
        return playlist_entries(text.mid(span.start, span.size()));
    });
}
void BM_StartTimesOfText(benchmark::State& state) {
    read_each(state, [](QStringView text, QStringView) { return start_times(text); });
}
void BM_FirstStartTime(benchmark::State& state) {
    read_each(state, [](QStringView text, QStringView) { return first_start_time(text); });
}
void BM_DurationsOfSection(benchmark::State& state) {
    read_each(state, [](QStringView, QStringView section) { return durations(section); });
}
void BM_EntryCount(benchmark::State& state) {
    read_each(state, [](QStringView text, QStringView) { return entry_count(text); });
}

void BM_RenameEveryTrack(benchmark::State& state) {
    const int tracks = int(state.range(0));
    const QString text = synthetic_history(tracks);
    QList<TrackRename> renames;
    for (const HistoryTrack& t : get_history_tracks(text, ALL_TRACKS)) {
        // The raw & gives the renaming something to escape when it writes the FILE attribute;
        // building on t.name keeps the fake names as distinct as the real ones.
        const QString fake = QStringLiteral("Fake & Co - ") + t.name + QStringLiteral(".mp3");
        renames.append({t.filename, t.key.text(), fake, t.key.renamed(fake)});
    }
    // The count asked for equals the number of plays, so no extra keys are needed.
    for (auto _ : state) benchmark::DoNotOptimize(_set_playlist_entries(rename_tracks(text, renames), tracks, {}));
    state.counters["tracks"] = tracks;
    state.counters["MB"] = double(text.toUtf8().size()) / (1024 * 1024);
}

// The peak resident size of the whole process so far, in MB (Linux gives kB, macOS bytes).
double peak_resident_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
#ifdef Q_OS_MACOS
    return double(usage.ru_maxrss) / (1024 * 1024);
#else
    return double(usage.ru_maxrss) / 1024;
#endif
}

// A whole generation over a history of 20 plays, one of whose titles is `megabytes` MB of
// words: reading and rewriting it should take a small multiple of its size. The peak is the
// process's, so the sizes run from small to large and each reports the peak after it.
void BM_GenerateWithOneLongTitle(benchmark::State& state) {
    const int megabytes = int(state.range(0));
    QTemporaryDir dir;
    qputenv("QUILLORY_VOLUME_ROOT", (dir.path() + "/Volumes").toUtf8());
    const QStringList files = testsupport::numbered_files(20);
    QDir().mkpath(dir.path() + "/Volumes/Vol/Music");
    for (const QString& f : files) {
        QFile audio(dir.path() + "/Volumes/Vol/Music/" + f);
        audio.open(QIODevice::WriteOnly);
        audio.write("audio");
    }
    // The title written piece by piece, so that making the file adds nothing to the peak.
    testsupport::History h = testsupport::history_of_files(files);
    h.collection[3].tags = QStringLiteral("TITLE=\"@\" ARTIST=\"Someone\"");
    const QByteArray text = h.bytes();
    const qsizetype at = text.indexOf("TITLE=\"@\"") + 7;
    QDir().mkpath(dir.path() + "/History");
    const QString nml = dir.path() + "/History/history_2024y05m17d_22h10m03s.nml";
    QFile f(nml);
    f.open(QIODevice::WriteOnly);
    f.write(text.left(at));
    for (int i = 0; f.size() < qint64(megabytes) * 1024 * 1024; ++i) f.write(QByteArray("word") + QByteArray::number(i) + ' ');
    f.write("end");
    f.write(text.mid(at + 1));
    const double file_mb = double(f.size()) / (1024 * 1024);
    f.close();
    GenerateRequest request;
    request.nml_path = nml;
    request.names.method = NameMethod::auto_generate;
    request.mockup.tracks = 20;
    LogQueue log_q;
    DoneQueue done_q;
    for (auto _ : state) do_generate(request, log_q, done_q);
    if (!std::holds_alternative<MockupWritten>(done_q.try_get().value_or(JobResult{}))) state.SkipWithError("no mockup");
    state.counters["file_MB"] = file_mb;
    state.counters["peak_rss_MB"] = peak_resident_mb();
}

}  // namespace

BENCHMARK(BM_GenerateWithOneLongTitle)->Arg(1)->Arg(10)->Arg(30)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBytes)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHistoryFile)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetHistoryTracks)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaylistSectionAndEntries)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartTimesOfText)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstStartTime)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DurationsOfSection)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntryCount)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenameEveryTrack)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
