/*
 * Looks through the folders named "Traktor " plus a version and picks one that holds a History
 * folder. A missing base folder simply lists nothing and ends as absent.
 */
#include "app/desktop/traktor_folder.h"

#include "core/text/text.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace quillory::ui {

std::optional<QString> find_traktor_history_folder() {
    const QString base = QDir::homePath() + QStringLiteral("/Documents/Native Instruments");
    const QStringList versions =
        QDir(base).entryList({QStringLiteral("Traktor *")}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::CaseSensitive);
    QStringList found;
    for (const QString& name : versions) {
        const QString history = base + QLatin1Char('/') + name + QStringLiteral("/History");
        // The listing lets plain files through as well; this check drops them, along with versions
        // without histories.
        if (QFileInfo(history).isDir()) found << history;
    }
    if (found.isEmpty()) return std::nullopt;
    // Compared character by character as code points, not as version numbers.
    return *std::max_element(found.begin(), found.end(), text::code_point_less);
}

}  // namespace quillory::ui
