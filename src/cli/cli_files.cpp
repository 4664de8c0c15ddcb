#include "cli/cli_files.h"

#include "core/failure.h"
#include "core/jobs/cleanup_job.h"
#include "core/text/utf8_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace quillory::cli {

const QStringList HISTORY_WILDCARDS = {QStringLiteral("history_*.nml"), QStringLiteral("mockup_*.nml")};
const QStringList MOCKUP_WILDCARDS = {QStringLiteral("mockup_*.nml"), QStringLiteral("*.fakenames.txt")};

QStringList folder_files(const QString& folder, const QStringList& wildcards) {
    const QDir dir(folder);
    QStringList paths;
    for (const QString& wildcard : wildcards) {
        // System includes dangling symbolic links, which a wildcard match of names would also find.
        const QStringList names = dir.entryList(QStringList{wildcard}, QDir::Files | QDir::System | QDir::CaseSensitive,
                                                QDir::Name);
        for (const QString& name : names) paths.append(dir.absoluteFilePath(name));
    }
    return paths;
}

void clean_before_generate(const QString& nml_path, const LogFn& log) {
    const QString folder = QFileInfo(nml_path).absolutePath();
    if (folder_files(folder, {QStringLiteral("mockup_*.nml")}).isEmpty()) {
        log(QStringLiteral("no previous mockup found — nothing to clean first."), QStringLiteral("ok"));
        return;
    }
    log(QStringLiteral("scanning for existing symlinks…"), QStringLiteral("section"));
    const QStringList links = find_all_symlinks_in_nml_dirs(nml_path);
    if (links.isEmpty()) {
        log(QStringLiteral("no symlinks found."), QStringLiteral("ok"));
    } else {
        const int removed = remove_symlinks(links);
        log(QStringLiteral("✓ removed %1 symlink(s) from music folders.").arg(removed), QStringLiteral("ok"));
    }
    for (const QString& path : folder_files(folder, MOCKUP_WILDCARDS)) {
        QFile file(path);
        if (QFileInfo(path).isSymbolicLink() || file.exists())
            if (!file.remove()) throw Failure(QStringLiteral("cannot delete %1: %2").arg(path, file.errorString()));
    }
}

QStringList cleanup_report(const QString& folder) {
    const QStringList histories = folder_files(folder, HISTORY_WILDCARDS);
    if (histories.isEmpty()) return {};

    QStringList links;
    QSet<QString> seen;
    for (const QString& history : histories)
        for (const QString& link : find_all_symlinks_in_nml_dirs(history))
            if (!seen.contains(link)) {
                seen.insert(link);
                links.append(link);
            }
    links.sort();
    const QStringList mockups = folder_files(folder, MOCKUP_WILDCARDS);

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
    QStringList names;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString name = line.trimmed();
        if (!name.isEmpty()) names.append(name);
    }
    if (names.isEmpty()) return std::nullopt;
    return names;
}

}  // namespace quillory::cli
