#include "core/names/safe_file_name.h"

namespace quillory {

QString safe_file_name(const QString& fake_name) {
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString name = fake_name;
    for (QChar& c : name)
        if (forbidden.contains(c)) c = QLatin1Char('-');
    if (name.isEmpty()) return QStringLiteral("untitled");
    if (name == QLatin1String(".") || name == QLatin1String("..")) return QStringLiteral("-");
    return name;
}

}  // namespace quillory
