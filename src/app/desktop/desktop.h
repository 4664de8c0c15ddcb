#pragma once
// The window's dealings with the desktop around it: the Lexicon probe, launching
// Sablewick, opening web addresses, the installed font families and Traktor's folder.
// Every one goes through one seam, so that tests see what would be asked or started
// without asking the machine they run on.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace quillory::ui {

// Reports a failure in the window's own words, as a "warn" line.
using Warn = std::function<void(const QString& message)>;

// What became of a program started without waiting for it.
struct Launched {
    bool started = false;
    QString failure;  // empty when it ended well; else its error output, or its exit status
};

// Whether Lexicon runs, asked without holding the window up.
class LexiconProbe {
public:
    virtual ~LexiconProbe() = default;
    // Waits for the answer, at most until the probe's time limit is over; the same answer
    // every time.
    virtual bool running() = 0;
    // Calls done once, without waiting, when the answer is there; running() then answers at
    // once. A probe destroyed first never calls it.
    virtual void when_answered(std::function<void()> done) = 0;
    // After running(): why the probe could not tell (then Lexicon counts as not running).
    virtual std::optional<QString> failure() const = 0;
};

// The name of Lexicon's process, as pgrep matches it exactly.
inline const QString LEXICON_PROCESS = QStringLiteral("Lexicon");
inline constexpr int LEXICON_LIMIT_MS = 2000;  // starting and finishing together

// `pgrep -x <process name>`, started when made and answered when asked, so that other work
// can go on while it runs. The process counts as running when the command exits 0 within
// limit_ms of the start; any failure counts as not running.
class PgrepProbe final : public LexiconProbe {
public:
    explicit PgrepProbe(const QString& process_name, int limit_ms = LEXICON_LIMIT_MS);
    ~PgrepProbe() override;
    PgrepProbe(const PgrepProbe&) = delete;
    PgrepProbe& operator=(const PgrepProbe&) = delete;

    bool running() override;
    void when_answered(std::function<void()> done) override;
    std::optional<QString> failure() const override { return failure_; }

private:
    const int limit_ms_;
    QElapsedTimer clock_;
    QProcess process_;
    std::optional<bool> answer_;
    std::optional<QString> failure_;
};

struct DesktopSeam {
    // Starts a program without blocking the window; done hears once how it went.
    std::function<void(const QString& program, const QStringList& args, std::function<void(const Launched&)> done)>
        launch;
    // Opens an address in the default web browser (or the program set for a file).
    std::function<bool(const QUrl& url)> open_url;
    // Starts asking whether Lexicon runs.
    std::function<std::unique_ptr<LexiconProbe>()> probe_lexicon;
    // The installed font families; empty when they cannot be read.
    std::function<QStringList()> font_families;
    // Traktor's History folder, when there is one.
    std::function<std::optional<QString>()> traktor_history_folder;
};

// The desktop of the machine the program runs on.
DesktopSeam system_desktop();

// The process-wide seam, system_desktop() at the start; tests swap its members.
DesktopSeam& desktop_seam();

// `open -a Sablewick <path>` on macOS; when that cannot start (and on other systems,
// where there is no such launcher) the file's address opens in the default browser.
// Whatever fails is told to warn.
void open_in_sablewick(const QString& path, const Warn& warn);

// The file selected in the Finder (`open -R <path>`) on macOS; elsewhere, where Qt offers no
// way to select a file, its folder opens in the file manager. Whatever fails is told to warn.
void show_in_folder(const QString& path, const Warn& warn);

// Opens a web address; a failure is told to warn.
void open_web_page(const QUrl& url, const Warn& warn);

}  // namespace quillory::ui
