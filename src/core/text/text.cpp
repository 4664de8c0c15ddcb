#include "core/text/text.h"

#include <algorithm>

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

bool code_point_less(QStringView a, QStringView b) {
    // Surrogates go above the rest of the BMP; pairs then compare as their code points do,
    // without decoding them.
    const auto rank = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= 0xE000 ? u - 0x800 : u >= 0xD800 ? u + 0x2000 : u;
    };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](QChar x, QChar y) { return rank(x) < rank(y); });
}

QStringList words(const QString& s) {
    QStringList out;
    qsizetype start = -1;
    for (qsizetype i = 0; i < s.size();) {
        qsizetype next = 0;
        const bool space = QChar::isSpace(code_point_at(s, i, &next));
        if (space && start >= 0) {
            out << s.mid(start, i - start);
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
        i = next;
    }
    if (start >= 0) out << s.mid(start);
    return out;
}

QStringList non_blank_lines(QStringView text) {
    QStringList lines;
    for (QStringView line : text.split(QLatin1Char('\n'))) {
        const QStringView trimmed = line.trimmed();
        if (!trimmed.isEmpty()) lines.append(trimmed.toString());
    }
    return lines;
}

bool breaks_line(QChar c) {
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

}  // namespace quillory::text
