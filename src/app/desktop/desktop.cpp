/*
 * Starts outside programs, opens files, folders and web addresses, and asks pgrep whether a named
 * process runs. The opening functions go through the shared seam, so replacing its members changes
 * what they do, and they report failure through the caller's warn. Launches and probes run beside
 * the event loop: a launch tells its outcome in a callback, while a probe starts at construction
 * and is read later with running(), which can block up to its time limit.
 */
#include "app/desktop/desktop.h"

#include "app/desktop/traktor_folder.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

namespace quillory::ui {

namespace {

// The process deletes itself once it has told how it went.
void launch_process(const QString& program, const QStringList& args, std::function<void(const Launched&)> done) {
    auto* process = new QProcess;
    // A failed start emits no finished, while a crash emits both signals; reacting here to the
    // failed start alone makes done run once per launch.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, done](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;  // the end comes through finished
        done(Launched{false, process->errorString()});
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process, [process, done](int code, QProcess::ExitStatus status) {
        QString failure;
        if (status != QProcess::NormalExit || code != 0) {
            failure = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
            if (failure.isEmpty()) failure = QStringLiteral("it ended with exit status %1").arg(code);
        }
        // Started stays true for a program that ran and failed, so callers can tell that from one
        // that never ran; an empty failure means success.
        done(Launched{true, failure});
        process->deleteLater();
    });
    // Started only after both connections, so that a failure reported during the start is not
    // missed.
    process->start(program, args);
}

}  // namespace

DesktopSeam system_desktop() {
    // The entries match the seam's members by position, so their order matters.
    return {
        launch_process,
        [](const QUrl& url) { return QDesktopServices::openUrl(url); },
        [] { return std::make_unique<PgrepProbe>(LEXICON_PROCESS); },
        [] { return QFontDatabase::families(); },
        find_traktor_history_folder,
    };
}

DesktopSeam& desktop_seam() {
    static DesktopSeam seam = system_desktop();
    return seam;
}

PgrepProbe::PgrepProbe(const QString& process_name, int limit_ms) : limit_ms_(limit_ms) {
    // The clock runs before the process does, so the limit covers starting as well as finishing.
    clock_.start();
    process_.start(QStringLiteral("pgrep"), {QStringLiteral("-x"), process_name});
}

PgrepProbe::~PgrepProbe() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(500);
}

// Only tells when to ask: done is expected to call running() for the answer itself. It runs from
// the event loop, once, at the first of finish, error or time limit.
void PgrepProbe::when_answered(std::function<void()> done) {
    // Shared, because each connection copies the lambda and all copies must see that done was
    // used.
    auto once = std::make_shared<std::function<void()>>(std::move(done));
    const auto answer = [once] {
        if (!*once) return;
        // Emptied before the call: done may call running(), whose wait or kill can emit finished
        // and so come back here.
        const std::function<void()> call = std::exchange(*once, nullptr);
        call();
    };
    if (process_.state() == QProcess::NotRunning) {
        QTimer::singleShot(0, &process_, answer);  // ended, or never started: answered already
        return;
    }
    QObject::connect(&process_, &QProcess::finished, &process_, answer);
    QObject::connect(&process_, &QProcess::errorOccurred, &process_, answer);
    // With a limit of 2000 ms and 1500 gone this waits 500; past the limit it is 0, never
    // negative.
    QTimer::singleShot(std::max<int>(0, limit_ms_ - int(clock_.elapsed())), &process_, answer);
}

bool PgrepProbe::running() {
    if (answer_) return *answer_;
    // Set first, so that the early returns below leave false as the lasting answer.
    answer_ = false;
    // At least 1, because waitForFinished takes -1 as no limit: 2001 ms gone of 2000 would
    // otherwise wait for as long as pgrep runs.
    const int left = std::max<int>(1, limit_ms_ - int(clock_.elapsed()));
    // The state is tested first, since waitForFinished also returns false for a process that has
    // already ended.
    const bool waited = process_.state() == QProcess::NotRunning || process_.waitForFinished(left);
    // A pgrep that could not start at all ends here too, with its error set.
    if (process_.error() == QProcess::FailedToStart) {
        // Handled before the wait's result, because a failed start can also make the wait return
        // false and would then be told as a timeout.
        failure_ = QStringLiteral("pgrep could not be started");
        return false;
    }
    if (!waited) {
        process_.kill();
        process_.waitForFinished(500);
        failure_ = QStringLiteral("pgrep gave no answer within %1 seconds").arg(limit_ms_ / 1000.0);
        return false;
    }
    const bool ended = process_.exitStatus() == QProcess::NormalExit;
    // pgrep says 1 when no process matches; anything above is its own trouble.
    if (!ended || process_.exitCode() > 1)
        failure_ = QStringLiteral("pgrep failed with exit status %1").arg(process_.exitCode());
    // Exit 0 gives true; 1 gives false with no failure text; 2 gives false with one. UnknownError
    // is what QProcess reports when no error occurred.
    answer_ = ended && process_.error() == QProcess::UnknownError && process_.exitCode() == 0;
    return *answer_;
}

namespace {

// Whatever keeps the mockup from opening, told as the DJ sees it: Sablewick is missing.
void sablewick_missing(const Warn& warn, const QString& reason) {
    warn(QStringLiteral("Sablewick is not installed (or could not start): ") + reason);
}

// fromLocalFile keeps spaces and '#' in the path from changing the address.
void open_file_address(const QString& path, const Warn& warn) {
    if (!desktop_seam().open_url(QUrl::fromLocalFile(path)))
        sablewick_missing(warn, QStringLiteral("no program opens ") + path + QLatin1Char('.'));
}

}  // namespace

void open_in_sablewick(const QString& path, const Warn& warn) {
#ifdef Q_OS_MACOS
    // The launch may end after this function has returned, so the callback holds its own copies of
    // path and warn.
    desktop_seam().launch(QStringLiteral("open"), {QStringLiteral("-a"), QStringLiteral("Sablewick"), path},
                          [path, warn](const Launched& launched) {
                              // Only a launcher that never started falls back to the file's
                              // address; one that ran and failed leads to a warning instead.
                              if (!launched.started) open_file_address(path, warn);
                              else if (!launched.failure.isEmpty()) sablewick_missing(warn, launched.failure);
                          });
#else
    open_file_address(path, warn);
#endif
}

namespace {

void open_folder(const QString& path, const Warn& warn) {
    // The folder holding the file: /music/set.html gives /music. A relative path is resolved
    // against the current directory.
    const QString folder = QFileInfo(path).absolutePath();
    if (!desktop_seam().open_url(QUrl::fromLocalFile(folder)))
        warn(QStringLiteral("could not show ") + path + QStringLiteral(": no file manager opens ") + folder + QLatin1Char('.'));
}

}  // namespace

void show_in_folder(const QString& path, const Warn& warn) {
#ifdef Q_OS_MACOS
    // With -R, open selects the file in the Finder; the fallback can only open the folder around
    // it.
    desktop_seam().launch(QStringLiteral("open"), {QStringLiteral("-R"), path}, [path, warn](const Launched& launched) {
        if (!launched.started) open_folder(path, warn);
        else if (!launched.failure.isEmpty()) warn(QStringLiteral("could not show ") + path + QStringLiteral(": ") + launched.failure);
    });
#else
    open_folder(path, warn);
#endif
}

void open_web_page(const QUrl& url, const Warn& warn) {
    // True means only that the address was handed over, so a page that then fails to load brings
    // no warning.
    if (!desktop_seam().open_url(url))
        warn(QStringLiteral("could not open ") + url.toString() + QStringLiteral(": no web browser to show it."));
}

}  // namespace quillory::ui
