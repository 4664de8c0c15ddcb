#include "app/desktop.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>

namespace quillory::ui {

DesktopSeam& desktop_seam() {
    static DesktopSeam seam{
        [](const QString& program, const QStringList& args) { return QProcess::startDetached(program, args); },
        [](const QUrl& url) { return QDesktopServices::openUrl(url); },
    };
    return seam;
}

bool is_lexicon_running() {
    constexpr int LIMIT_MS = 2000;  // starting and finishing together
    QElapsedTimer clock;
    clock.start();
    QProcess probe;
    probe.start(QStringLiteral("pgrep"), {QStringLiteral("-x"), QStringLiteral("Lexicon")});
    if (!probe.waitForStarted(LIMIT_MS)) return false;
    if (!probe.waitForFinished(std::max<int>(1, LIMIT_MS - int(clock.elapsed())))) {
        probe.kill();
        probe.waitForFinished(500);
        return false;
    }
    probe.readAll();
    return probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

void open_in_sablewick(const QString& path) {
#ifdef Q_OS_MACOS
    if (desktop_seam().start_detached(QStringLiteral("open"), {QStringLiteral("-a"), QStringLiteral("Sablewick"), path}))
        return;
#endif
    // fromLocalFile keeps spaces and '#' in the path from changing the address.
    desktop_seam().open_url(QUrl::fromLocalFile(path));
}

}  // namespace quillory::ui
