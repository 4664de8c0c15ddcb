#include "cli/cli_files.h"

#include "core/failure.h"
#include "core/history/history_reading.h"
#include "core/jobs/cleanup_job.h"
#include "core/jobs/history_folder.h"
#include "core/jobs/play_history.h"
#include "core/text/text.h"
#include "core/text/utf8_file.h"

#include <QFile>
#include <QFileInfo>

namespace quillory::cli {

bool refused_history(const QString& nml_path, const LogFn& log) {
    std::optional<QString> refusal;
    try {
        refusal = no_play_history(nml_path, read_history_file(nml_path));
    } catch (const std::exception& e) {
        refusal = QStringLiteral("Error: ") + describe(e);  // as the job would say it
    }
    if (refusal) log(*refusal, LogTag::warn);
    return refusal.has_value();
}

// The window asks before it cleans up only when the folder holds a mockup; so does --clean-first.
void clean_first(const QString& nml_path, const LogFn& log) {
    if (history_folder_files(QFileInfo(nml_path).absolutePath()).mockups.isEmpty()) {
        log(QStringLiteral("no previous mockup found — nothing to clean first."), LogTag::ok);
        return;
    }
    clean_before_generate(nml_path, log);
}

QStringList cleanup_report(const QString& folder) {
    const CleanupScan scan = scan_for_cleanup(folder);
    const QStringList& histories = scan.histories;
    if (histories.isEmpty()) return {};

    const QStringList& links = scan.symlinks.links;
    const HistoryFolderFiles files = history_folder_files(folder);
    const QStringList mockups = files.mockups + files.sidecars;

    QStringList lines;
    const auto section = [&lines](const QString& heading, const QStringList& paths) {
        lines.append(heading.arg(paths.size()));
        for (const QString& path : paths) lines.append(QStringLiteral("  ") + path);
    };
    section(QStringLiteral("would scan %1 history NML file(s):"), histories);
    section(QStringLiteral("would remove %1 symlink(s):"), links);
    section(QStringLiteral("would delete %1 mockup/sidecar file(s):"), mockups);
    return lines;
}

std::optional<QStringList> read_edited_names(const QString& path) {
    QString text = read_text_lf(path);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    const QStringList names = quillory::text::edited_name_lines(text);
    if (names.isEmpty()) return std::nullopt;
    return names;
}

}  // namespace quillory::cli
