/*
 * Does the file work around the jobs: it reads and checks a history before a job starts, turns a
 * planned clean-up into printable lines without touching the disk, and splits a text file into
 * names. The history check turns exceptions into one logged warning and a return value, while a
 * failure to read the names goes up to the caller.
 */
#include "cli/cli_files.h"

#include "core/failure.h"
#include "core/history/history_reading.h"
#include "core/jobs/cleanup_job.h"
#include "core/jobs/play_history.h"
#include "core/text/text.h"
#include "core/text/utf8_file.h"

namespace quillory::cli {

bool refused_history(const QString& nml_path, const LogFn& log) {
    Result<void> history;
    try {
        history = check_play_history(nml_path, read_history_file(nml_path));
    } catch (const std::exception& e) {
        history = Reason{QStringLiteral("Error: ") + describe(e)};  // as the job would say it
    }
    // Both ways to fail, an exception or a refused Result, have ended in history by now, so one
    // warning covers them.
    if (!history) log(history.reason(), LogTag::warn);
    return !history;
}

QStringList cleanup_report(const CleanupWork& work) {
    QStringList links, files, folders;
    for (const MockupCleanup& mockup : work.mockups) {
        for (const RecordedLink& link : mockup.links) links.append(QStringLiteral("  ") + link.link + QStringLiteral(" -> ") + link.target);
        for (const QString& file : mockup.files) files.append(QStringLiteral("  ") + file);
        if (mockup.links_folder_emptied) folders.append(QStringLiteral("  ") + mockup.links_folder);
    }
    QStringList lines = cleanup_summary(cleanup_counts(work));
    lines.append(QStringLiteral("would remove %1 symlink(s):").arg(links.size()));
    lines += links;
    lines.append(QStringLiteral("would delete %1 file(s):").arg(files.size()));
    lines += files;
    // Links and files keep their heading even at a count of 0; this one appears only when a folder
    // would go.
    if (!folders.isEmpty()) {
        lines.append(QStringLiteral("would remove %1 links folder(s) left empty:").arg(folders.size()));
        lines += folders;
    }
    return lines;
}

std::optional<QStringList> read_edited_names(const QString& path) {
    QString text = read_text_lf(path);
    // A byte order mark would otherwise stay glued to the first name.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    const QStringList names = quillory::text::edited_name_lines(text);
    if (names.isEmpty()) return std::nullopt;
    return names;
}

}  // namespace quillory::cli
