/*
 * Locates shipped files from the shape of the program's path alone, without checking that the
 * folder exists: "/A/P.app/Contents/MacOS" leads to "/A/P.app/Contents/Resources".
 */
#include "core/support/resource_folder.h"

#include <QCoreApplication>
#include <QDir>

namespace quillory {

std::optional<QString> bundle_resource_folder(const QString& app_dir) {
    // Cleaned first, since a trailing slash would leave an empty last part and hide the bundle.
    const QString clean = QDir::cleanPath(app_dir);
    const QStringList parts = clean.split(QLatin1Char('/'));
    const qsizetype n = parts.size();
    if (n < 3 || parts.at(n - 1) != QStringLiteral("MacOS") || parts.at(n - 2) != QStringLiteral("Contents") ||
        !parts.at(n - 3).endsWith(QStringLiteral(".app")))
        return std::nullopt;
    return QDir::cleanPath(clean + QStringLiteral("/../Resources"));
}

QString resource_folder() {
    const QString app_dir = QCoreApplication::applicationDirPath();
    return bundle_resource_folder(app_dir).value_or(app_dir);
}

QString resource_path(const QString& filename) { return QDir(resource_folder()).filePath(filename); }

}  // namespace quillory
