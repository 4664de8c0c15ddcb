#include "core/names/safe_file_name.h"

#include "core/text/text.h"

namespace quillory {

namespace {

// A control character in a name is a trap in any listing or script, a NUL cuts the name short
// on its way to the file system, and a line break would split the sidecar's one-name-per-line
// list. XML 1.0 has no place for U+FFFE, U+FFFF or a lone surrogate, not even as a reference,
// so the mockup's attributes could not hold them.
template <typename Unsafe>
QString replaced(const QString& fake_name, Unsafe unsafe) {
    QString name = fake_name;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            ++i;  // a pair is one code point, and XML allows all of them
            continue;
        }
        if (unsafe(c) || text::breaks_line(c) || c.isSurrogate() || c.unicode() >= 0xFFFE) name[i] = QLatin1Char('-');
    }
    if (name.isEmpty()) return QStringLiteral("untitled");
    return name;
}

}  // namespace

bool forbidden_in_file_names(QChar c) {
    switch (c.unicode()) {
    case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        return true;
    default:
        return false;
    }
}

QString one_line_name(const QString& fake_name) {
    return replaced(fake_name, [](QChar) { return false; });
}

QString safe_file_name(const QString& fake_name) {
    const QString name = replaced(fake_name, forbidden_in_file_names);
    if (name == QLatin1String(".") || name == QLatin1String("..")) return QStringLiteral("-");
    return name;
}

}  // namespace quillory
