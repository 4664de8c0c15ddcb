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

// Reports a failure in the window's own words, as a "warn" line.
using Warn = std::function<void(const QString& message)>;

// What became of a program started without waiting for it.
struct Launched {
    bool started = false;
    QString failure;  // empty when it ended well; else its error output, or its exit status
};

struct DesktopSeam {
    // Starts a program without blocking the window; done hears once how it went.
    std::function<void(const QString& program, const QStringList& args, std::function<void(const Launched&)> done)>
        launch;
    // Opens an address in the default web browser (or the program set for a file).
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
    // Calls done once, without waiting, when the answer is there: pgrep ended or could not
    // start, or the 2 seconds are over. running() then answers at once.
    void when_answered(std::function<void()> done);
    // After running(): why the probe could not tell (then Lexicon counts as not running).
    const std::optional<QString>& failure() const { return failure_; }

private:
    QElapsedTimer clock_;
    QProcess process_;
    std::optional<bool> answer_;
    std::optional<QString> failure_;
};

// `open -a Sablewick <path>` on macOS; when that cannot start (and on other systems,
// where there is no such launcher) the file's address opens in the default browser.
// Whatever fails is told to warn.
void open_in_sablewick(const QString& path, const Warn& warn);

// Opens a web address; a failure is told to warn.
void open_web_page(const QUrl& url, const Warn& warn);

}  // namespace quillory::ui
