#include "core/names/safe_file_name.h"

namespace quillory {

namespace {

// A control character in a link name is a trap in any listing or script, a NUL cuts the
// name short on its way to the file system, and a line break would split the sidecar's
// one-name-per-line list.
bool unsafe(QChar c) {
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    const QChar::Category category = c.category();
    return forbidden.contains(c) || category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

}  // namespace

QString safe_file_name(const QString& fake_name) {
    QString name = fake_name;
    for (QChar& c : name)
        if (unsafe(c)) c = QLatin1Char('-');
    if (name.isEmpty()) return QStringLiteral("untitled");
    if (name == QLatin1String(".") || name == QLatin1String("..")) return QStringLiteral("-");
    return name;
}

}  // namespace quillory
