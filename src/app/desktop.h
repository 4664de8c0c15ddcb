#pragma once
// The window's dealings with programs outside it: the Lexicon probe, launching
// Sablewick, opening web addresses. Launching goes through one seam so that tests
// can see what would start without starting anything.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace quillory::ui {

struct DesktopSeam {
    // Starts a program detached; false when it cannot be started at all.
    std::function<bool(const QString& program, const QStringList& args)> start_detached;
    // Opens an address in the default web browser.
    std::function<bool(const QUrl& url)> open_url;
};

// The process-wide seam; tests swap its members and restore them.
DesktopSeam& desktop_seam();

// `pgrep -x Lexicon`, started when made and answered when asked, so that other work can
// go on while it runs. Lexicon runs when the command exits 0 within 2 seconds of the
// start; any failure counts as not running.
class LexiconProbe {
public:
    LexiconProbe();
    ~LexiconProbe();
    LexiconProbe(const LexiconProbe&) = delete;
    LexiconProbe& operator=(const LexiconProbe&) = delete;

    // Waits for the answer, at most until the 2 seconds are over; the same answer every time.
    bool running();

private:
    QElapsedTimer clock_;
    QProcess process_;
    std::optional<bool> answer_;
};

// One probe, waited for at once.
bool is_lexicon_running();

// `open -a Sablewick <path>` on macOS; when that cannot start (and on other systems,
// where there is no such launcher) the file's address opens in the default browser.
void open_in_sablewick(const QString& path);

}  // namespace quillory::ui
