/*
 * Walks UTF-16 strings one code point at a time to fold, measure, cut, order and split them, and
 * decodes XML references. Folding, counting, cutting and word splitting all step through
 * code_point_at, which returns both the character and the index where the next one starts, so no
 * surrogate pair is ever split. Folding looks in a table of one-to-many cases before falling back
 * to the simple mapping. The functions keep no state between calls apart from constant tables.
 */
#include "core/text/text.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <utility>

namespace quillory::text {

namespace {

// The gaps are deliberate: NUL and most other control characters, the surrogates, U+FFFE and
// U+FFFF are refused, so a reference such as "&#0;" stays undecoded.
bool is_xml_char(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The reference starting at s[amp] ("&…;"): its character and the index after the ";".
std::optional<std::pair<char32_t, qsizetype>> xml_reference_at(QStringView s, qsizetype amp) {
    static const std::pair<QStringView, char32_t> named[] = {
        {u"&amp;", U'&'}, {u"&quot;", U'"'}, {u"&apos;", U'\''}, {u"&lt;", U'<'}, {u"&gt;", U'>'}};
    // Each entry includes its ";", so "&ampx" matches none of them and falls through to the
    // numeric form, which needs a "#".
    for (const auto& [entity, c] : named) {
        if (s.mid(amp).startsWith(entity)) return std::pair{c, amp + entity.size()};
    }
    qsizetype i = amp + 1;
    if (i >= s.size() || s[i] != u'#') return std::nullopt;
    ++i;
    const bool hex = i < s.size() && s[i] == u'x';
    if (hex) ++i;
    const qsizetype first_digit = i;
    char32_t value = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        int d = -1;
        if (c >= u'0' && c <= u'9') d = c - u'0';
        else if (hex && c >= u'a' && c <= u'f') d = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F') d = c - u'A' + 10;
        if (d < 0) break;
        // Once past 0x10FFFF the value stops growing, so a long run of digits can't wrap round to
        // a valid character. The largest result is 0x10FFFF * 16 + 15 = 0x10FFFFF, which fits 32
        // bits.
        value = value > 0x10FFFF ? value : value * (hex ? 16 : 10) + d;
    }
    // Refuses "&#;" and "&#x;" (no digits), "&#65" (no semicolon) and numbers that name no XML
    // character.
    if (i == first_digit || i >= s.size() || s[i] != u';' || !is_xml_char(value)) return std::nullopt;
    return std::pair{value, i + 1};
}

// The code points whose full folding is more than one code point and that a canonical
// decomposition does not already reduce to simply folded letters.
const QHash<char32_t, QString>& multi_foldings() {
    static const QHash<char32_t, QString> table = {
        {U'\u00DF', QStringLiteral("ss")},           {U'\u1E9E', QStringLiteral("ss")},
        {U'\u0130', QStringLiteral("i\u0307")},      {U'\u0149', QStringLiteral("\u02BCn")},
        {U'\u01F0', QStringLiteral("j\u030C")},      {U'\u0587', QStringLiteral("\u0565\u0582")},
        {U'\u1E96', QStringLiteral("h\u0331")},      {U'\u1E97', QStringLiteral("t\u0308")},
        {U'\u1E98', QStringLiteral("w\u030A")},      {U'\u1E99', QStringLiteral("y\u030A")},
        {U'\u1E9A', QStringLiteral("a\u02BE")},      {U'\uFB00', QStringLiteral("ff")},
        {U'\uFB01', QStringLiteral("fi")},           {U'\uFB02', QStringLiteral("fl")},
        {U'\uFB03', QStringLiteral("ffi")},          {U'\uFB04', QStringLiteral("ffl")},
        {U'\uFB05', QStringLiteral("st")},           {U'\uFB06', QStringLiteral("st")},
        {U'\uFB13', QStringLiteral("\u0574\u0576")}, {U'\uFB14', QStringLiteral("\u0574\u0565")},
        {U'\uFB15', QStringLiteral("\u0574\u056B")}, {U'\uFB16', QStringLiteral("\u057E\u0576")},
        {U'\uFB17', QStringLiteral("\u0574\u056D")},
    };
    return table;
}

}  // namespace

QString full_case_fold(const QString& s) {
    QString out;
    out.reserve(s.size());
    const QHash<char32_t, QString>& multi = multi_foldings();
    for (qsizetype i = 0; i < s.size();) {
        qsizetype next = 0;
        const char32_t c = code_point_at(s, i, &next);
        // The table must be asked first, since the simple folding can only give one code point:
        // "Straße" grows from 6 units to the 7 of "strasse".
        if (const auto it = multi.constFind(c); it != multi.cend()) out += *it;
        else out += QChar::fromUcs4(QChar::toCaseFolded(c));
        i = next;
    }
    return out;
}

std::u32string code_points(const QString& s) { return s.toStdU32String(); }

QString from_code_points(std::u32string_view cps) {
    return QString::fromUcs4(cps.data(), static_cast<qsizetype>(cps.size()));
}

// Index i must lie inside s. A surrogate without its partner is returned as it stands and counts
// as one code point, so callers advance on malformed text too.
char32_t code_point_at(QStringView s, qsizetype i, qsizetype* next) {
    const QChar c = s[i];
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
        if (next) *next = i + 2;
        return QChar::surrogateToUcs4(c, s[i + 1]);
    }
    if (next) *next = i + 1;
    return c.unicode();
}

qsizetype length(const QString& s) {
    qsizetype n = 0;
    // The index is passed by value as well as by address, so it is read before it is overwritten.
    // "a" and an emoji take 3 units but give 2.
    for (qsizetype i = 0; i < s.size(); ++n) code_point_at(s, i, &i);
    return n;
}

QString left(const QString& s, qsizetype n) {
    qsizetype i = 0;
    // Here i ends on a code point boundary, which makes the cut by units below correct. A zero or
    // negative n gives an empty string.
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
        // Moves E000–FFFF down to D800–F7FF and the surrogates up to F800–FFFF. U+FF5E ranks F75E,
        // below the F83D of an emoji's leading unit D83D; by raw units the emoji would come first.
        return u >= 0xE000 ? u - 0x800 : u >= 0xD800 ? u + 0x2000 : u;
    };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](QChar x, QChar y) { return rank(x) < rank(y); });
}

QStringList words(const QString& s) {
    QStringList out;
    // -1 means that no word is open; otherwise this is the unit index where the current word
    // began.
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
    // A word that runs to the end of s meets no space to close it, so it is added here.
    if (start >= 0) out << s.mid(start);
    return out;
}

QStringList non_blank_lines(QStringView text) {
    QStringList lines;
    for (QStringView line : text.split(QLatin1Char('\n'))) {
        // Trimming also takes off the CR of a CRLF line end.
        const QStringView trimmed = line.trimmed();
        if (!trimmed.isEmpty()) lines.append(trimmed.toString());
    }
    return lines;
}

QStringList edited_name_lines(QStringView text) {
    QStringList lines;
    // Blank lines are kept at first because a line's position tells its track: "A\n\nB\n\n" ends
    // as "A", "" and "B".
    for (QStringView line : text.split(QLatin1Char('\n'))) lines.append(line.trimmed().toString());
    while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

bool breaks_line(QChar c) {
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

QString one_line(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const QChar put = breaks_line(c) ? QChar(QLatin1Char(' ')) : c;
        // Compares with what was already written, so "a\t \nb" becomes "a b". Only plain spaces
        // merge; a no-break space inside the name stays.
        if (put == QLatin1Char(' ') && out.endsWith(QLatin1Char(' '))) continue;
        out.append(put);
    }
    return out.trimmed();
}

// One left-to-right pass, so a decoded "&" never starts another reference.
QString xml_unescape(QStringView s) {
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype amp = s.indexOf(u'&', i);
        if (amp < 0) {
            out += s.mid(i);
            break;
        }
        out += s.mid(i, amp - i);
        // On success the scan resumes after the ";": "&amp;lt;" gives "&", then copies "lt;" as
        // plain text.
        if (const auto ref = xml_reference_at(s, amp)) {
            const char32_t c = ref->first;
            out += QString::fromUcs4(&c, 1);
            i = ref->second;
        } else {
            // Only the "&" itself is consumed, so a reference right behind it is still found:
            // "&&lt;" gives "&<".
            out += QLatin1Char('&');
            i = amp + 1;
        }
    }
    return out;
}

}  // namespace quillory::text
