#include "core/text/text.h"

namespace quillory::text {

std::u32string code_points(const QString& s) { return s.toStdU32String(); }

QString from_code_points(std::u32string_view cps) {
    return QString::fromUcs4(cps.data(), static_cast<qsizetype>(cps.size()));
}

char32_t code_point_at(const QString& s, qsizetype i, qsizetype* next) {
    const QChar c = s.at(i);
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
        if (next) *next = i + 2;
        return QChar::surrogateToUcs4(c, s.at(i + 1));
    }
    if (next) *next = i + 1;
    return c.unicode();
}

qsizetype length(const QString& s) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++n) code_point_at(s, i, &i);
    return n;
}

QString left(const QString& s, qsizetype n) {
    qsizetype i = 0;
    for (qsizetype k = 0; k < n && i < s.size(); ++k) code_point_at(s, i, &i);
    return s.left(i);
}

QString cut_pad(const QString& s, qsizetype width) {
    QString out = left(s, width);
    const qsizetype len = length(out);
    if (len < width) out += QString(width - len, QLatin1Char(' '));
    return out;
}

}  // namespace quillory::text
