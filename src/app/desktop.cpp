#include "app/desktop.h"

#include <QDesktopServices>
#include <algorithm>

namespace quillory::ui {

DesktopSeam& desktop_seam() {
    static DesktopSeam seam{
        [](const QString& program, const QStringList& args) { return QProcess::startDetached(program, args); },
        [](const QUrl& url) { return QDesktopServices::openUrl(url); },
    };
    return seam;
}

namespace {
constexpr int LEXICON_LIMIT_MS = 2000;  // starting and finishing together
}

LexiconProbe::LexiconProbe() {
    clock_.start();
    process_.start(QStringLiteral("pgrep"), {QStringLiteral("-x"), QStringLiteral("Lexicon")});
}

LexiconProbe::~LexiconProbe() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(500);
}

bool LexiconProbe::running() {
    if (answer_) return *answer_;
    answer_ = false;
    const int left = std::max<int>(1, LEXICON_LIMIT_MS - int(clock_.elapsed()));
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(left)) {
        process_.kill();
        process_.waitForFinished(500);
        return false;
    }
    // Also a pgrep that could not start at all ends here, with its error set.
    answer_ = process_.error() == QProcess::UnknownError && process_.exitStatus() == QProcess::NormalExit &&
              process_.exitCode() == 0;
    return *answer_;
}

bool is_lexicon_running() { return LexiconProbe().running(); }

void open_in_sablewick(const QString& path) {
#ifdef Q_OS_MACOS
    if (desktop_seam().start_detached(QStringLiteral("open"), {QStringLiteral("-a"), QStringLiteral("Sablewick"), path}))
        return;
#endif
    // fromLocalFile keeps spaces and '#' in the path from changing the address.
    desktop_seam().open_url(QUrl::fromLocalFile(path));
}

}  // namespace quillory::ui
