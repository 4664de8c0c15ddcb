// quillory-cli: the preview, generate and clean-up jobs without a window, for batch use and
// scripts. Results go to stdout, log lines to stderr.

#include "cli/cli_files.h"
#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "core/ai/ai_clients.h"
#include "core/failure.h"
#include "core/history/time_rewrite.h"
#include "core/jobs/cleanup_job.h"
#include "core/jobs/generate_job.h"
#include "core/jobs/preview_job.h"
#include "core/support/random_source.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace quillory;
using namespace quillory::cli;

namespace {

// EXIT_PARTS_MISSING: the job ended with a result, but without all it was asked for (links
// that could not be made or removed), which a script must be able to tell from success.
enum ExitCode { EXIT_RESULT = 0, EXIT_EMPTY_RESULT = 1, EXIT_USAGE = 2, EXIT_PARTS_MISSING = 3 };

// The closing line of a result with parts missing, and its exit status.
int parts_missing(qsizetype count, const QString& what, const LogFn& log) {
    log(QStringLiteral("⚠ not complete: %1 link(s) could not be %2 (exit status 3).").arg(count).arg(what), LogTag::warn);
    return EXIT_PARTS_MISSING;
}

int preview(const CliOptions& o, const EventFn& show) {
    const LogFn log = lines_of(show);
    if (refused_history(o.path, log)) return EXIT_EMPTY_RESULT;
    const PreviewRequest request{o.path, o.names, o.mockup.tracks};
    const JobResult result = run_on_worker([&](LogQueue& lq, DoneQueue& dq) { do_preview(request, lq, dq); }, show);
    const PreviewNames* preview = std::get_if<PreviewNames>(&result);
    if (!preview) return EXIT_EMPTY_RESULT;
    for (const QString& name : preview->names) print_result_line(name);
    return EXIT_RESULT;
}

int generate(const CliOptions& o, const EventFn& show) {
    const LogFn log = lines_of(show);
    if (refused_history(o.path, log)) return EXIT_EMPTY_RESULT;
    GenerateRequest request;
    request.nml_path = o.path;
    request.names = o.names;
    request.mockup = o.mockup;
    try {
        if (!o.edited_names_file.isEmpty()) {
            request.edited_names = read_edited_names(o.edited_names_file);
            if (!request.edited_names)
                log(QStringLiteral("⚠  no names in %1 — the names come from the method \"%2\".")
                        .arg(o.edited_names_file, name_method_text(o.names.method)),
                    LogTag::warn);
        }
    } catch (const std::exception& e) {
        log(QStringLiteral("Error: ") + describe(e), LogTag::warn);
        return EXIT_EMPTY_RESULT;
    }
    if (o.mockup.date)
        if (const QString note = date_without_stamp_note(QFileInfo(o.path).fileName()); !note.isEmpty())
            log(note, LogTag::warn);
    const JobResult result = run_on_worker([&](LogQueue& lq, DoneQueue& dq) { do_generate(request, lq, dq); }, show);
    const MockupWritten* mockup = std::get_if<MockupWritten>(&result);
    if (!mockup) return EXIT_EMPTY_RESULT;
    print_result_line(mockup->path);
    return mockup->complete() ? EXIT_RESULT : parts_missing(mockup->links_not_made, QStringLiteral("made"), log);
}

int cleanup(const CliOptions& o, const EventFn& show) {
    const LogFn log = lines_of(show);
    if (o.yes) {
        const JobResult result = run_on_worker([&](LogQueue& lq, DoneQueue& dq) { do_deep_cleanup(o.path, lq, dq); }, show);
        const CleanupDone* done = std::get_if<CleanupDone>(&result);
        if (!done) return EXIT_EMPTY_RESULT;
        return done->complete() ? EXIT_RESULT : parts_missing(done->links_left, QStringLiteral("removed"), log);
    }
    const CleanupWork work = cleanup_work(o.path, std::nullopt);
    if (work.mockups.isEmpty()) {
        log_no_mockup(work, log);
        return EXIT_EMPTY_RESULT;
    }
    for (const QString& problem : work.problems) log(problem, LogTag::warn);
    for (const QString& line : cleanup_report(work)) print_result_line(line);
    log(QStringLiteral("nothing changed — run again with --yes to clean up."), LogTag::ok);
    return EXIT_RESULT;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // A clean-up reads hundreds of history files one after another. By default glibc gives
    // each file's text fresh pages and hands them back after it, and those page faults cost
    // several times the reading itself: keep freed memory for the next file instead.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    QCoreApplication app(argc, argv);  // the AI clients' network access needs an application object
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();

    CliOptions options;
    try {
        options = parse_cli(args);
    } catch (const UsageError& e) {
        // The reason and where to read more; the whole text only when nothing was asked.
        std::fprintf(stderr, "quillory-cli: %s\n", e.message.toUtf8().constData());
        if (args.isEmpty()) std::fprintf(stderr, "\n%s", USAGE);
        else std::fputs("run quillory-cli --help for the usage.\n", stderr);
        return EXIT_USAGE;
    }
    if (options.command == Command::Help) {
        std::fputs(USAGE, stdout);
        return EXIT_RESULT;
    }
    if (options.command == Command::Version) {
        std::fputs("quillory-cli " QUILLORY_VERSION "\n", stdout);
        return EXIT_RESULT;
    }

    if (options.names.seed) rnd::reseed(*options.names.seed);
    use_shipped_certificates(QCoreApplication::applicationDirPath());
    const EventFn show = stderr_events(options.log_json);
    switch (options.command) {
    case Command::Preview: return preview(options, show);
    case Command::Generate: return generate(options, show);
    case Command::Cleanup: return cleanup(options, show);
    case Command::Help:
    case Command::Version: break;
    }
    return EXIT_RESULT;
}
