#pragma once
// The window's dealings with programs outside it: the Lexicon probe, launching
// Sablewick, opening web addresses. Launching goes through one seam so that tests
// can see what would start without starting anything.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace quillory::ui {

struct DesktopSeam {
    // Starts a program detached; false when it cannot be started at all.
    std::function<bool(const QString& program, const QStringList& args)> start_detached;
    // Opens an address in the default web browser.
    std::function<bool(const QUrl& url)> open_url;
};

// The process-wide seam; tests swap its members and restore them.
DesktopSeam& desktop_seam();

// True when `pgrep -x Lexicon` exits 0 within 2 seconds; any failure counts as not running.
bool is_lexicon_running();

// `open -a Sablewick <path>` on macOS; when that cannot start (and on other systems,
// where there is no such launcher) the file's address opens in the default browser.
void open_in_sablewick(const QString& path);

}  // namespace quillory::ui
