// How long the window thread stays away from its event loop: the real window, offscreen,
// loads a history and then generates a mockup of every play, while a 0 ms timer stamps each
// turn of the loop. A gap between two turns is time in which the window could neither paint
// nor answer. Run by bench/window/run.sh, which makes the history and its music tree:
//
//   window_stalls HISTORY.nml PLAYS      (HOME and QUILLORY_VOLUME_ROOT set by the caller)
//
// Prints, for the loading and for the generation (which includes the output pane taking
// every log line), the phase's length, the longest gap and how many gaps exceed 50 ms.
#include "app/app.h"
#include "app/dialogs.h"
#include "app/panels/history_panel.h"
#include "app/panels/method_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace quillory;
using namespace quillory::ui;

namespace {

constexpr qint64 STALL_NS = 50'000'000;

// Runs the event loop until done() holds, stamping every turn; what it saw of the gaps.
struct Gaps {
    qint64 phase_ns = 0, longest_ns = 0;
    qint64 longest_end_ns = 0;  // when the longest gap ended, from the phase's start
    int over_50ms = 0;
};

Gaps run_until(const std::function<void()>& start, const std::function<bool()>& done) {
    Gaps gaps;
    QElapsedTimer clock;
    QEventLoop loop;
    QTimer turn;
    turn.setInterval(0);
    qint64 last = 0;
    QObject::connect(&turn, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 gap = now - last;
        last = now;
        if (gap > gaps.longest_ns) {
            gaps.longest_ns = gap;
            gaps.longest_end_ns = now;
        }
        gaps.over_50ms += gap > STALL_NS;
        if (done()) loop.quit();
    });
    // The phase starts inside the loop, so that work it does at once counts as a gap too.
    QTimer::singleShot(0, [&] {
        clock.start();
        turn.start();
        start();
    });
    loop.exec();
    gaps.phase_ns = clock.nsecsElapsed();
    return gaps;
}

void report(const char* phase, const Gaps& g) {
    std::printf("%-12s %9.3f s   longest gap %8.1f ms (ending at %.3f s)   gaps over 50 ms: %d\n", phase,
                double(g.phase_ns) / 1e9, double(g.longest_ns) / 1e6, double(g.longest_end_ns) / 1e9, g.over_50ms);
}

// A question would wait for a person: the benchmark cannot answer one, so it stops.
[[noreturn]] void asked(const QString& title) {
    std::fprintf(stderr, "the window asked \"%s\": no benchmark run\n", qPrintable(title));
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_stalls HISTORY.nml PLAYS\n");
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString history = QString::fromLocal8Bit(argv[1]);
    const int plays = std::atoi(argv[2]);
    dialog_seam().ask = [](QWidget*, const QString& title, const QString&, bool) -> Answer { asked(title); };
    dialog_seam().choose = [](QWidget*, const QString& title, const QString&, const QList<Answer>&) -> Answer {
        asked(title);
    };

    auto* root = new QWidget;
    auto* app = new App(root);
    root->show();
    run_until([] {}, [] { return true; });  // the first paint and the window's own start

    auto* panel = root->findChild<HistoryPanel*>(QStringLiteral("history_panel"));
    auto* methods = root->findChild<MethodPanel*>(QStringLiteral("method_panel"));
    if (!panel || !methods) return 1;
    report("loading", run_until([&] { app->_set_nml(history); }, [&] { return panel->loaded().count > 0; }));
    if (panel->loaded().count != plays)
        std::printf("note: the window read %lld of %d plays\n", static_cast<long long>(panel->loaded().count), plays);

    methods->method.set(NameMethod::auto_generate);
    // Typed, as a person would: the control takes its entry's text when the generation asks.
    auto* count = root->findChild<QWidget*>(QStringLiteral("track_count"));
    auto* entry = count ? count->findChild<QLineEdit*>() : nullptr;
    if (!entry) return 1;
    entry->setText(QString::number(plays));
    bool started = false, written = false;
    QObject::connect(app, &App::mockup_written, [&] { written = true; });
    report("generating", run_until(
                             [&] {
                                 app->_run_generate();
                                 started = app->running;
                             },
                             // Lines still waiting for the output pane are part of the job.
                             [&] { return !app->running && app->log_q.empty(); }));
    if (!started || !written) {
        std::fprintf(stderr, "the generation %s\n", started ? "wrote no mockup" : "did not start");
        return 1;
    }
    std::fflush(stdout);
    std::quick_exit(0);
}
