#include "core/text/title_case.h"

#include "core/text/text.h"

namespace quillory::text {

namespace {

// Upper-case, lower-case or title-case letter.
bool is_cased(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
        return true;
    default:
        return false;
    }
}

// Characters that a word's case passes over: marks, format and modifier characters,
// and the apostrophes and dots that may stand inside a word.
bool is_case_ignorable(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Letter_Modifier:
    case QChar::Symbol_Modifier:
        return true;
    default:
        break;
    }
    static constexpr std::u32string_view inside_words =
        U"'.:\u00B7\u0387\u055F\u05F4\u2018\u2019\u2024\u2027\uFE13\uFE52\uFE55\uFF07\uFF0E\uFF1A";
    return inside_words.find(c) != std::u32string_view::npos;
}

// A lone surrogate stays as it was.
QString one(char32_t c) {
    if (c >= 0xD800 && c <= 0xDFFF) return QString(QChar(static_cast<char16_t>(c)));
    return from_code_points(std::u32string_view(&c, 1));
}

std::u32string code_points_of(const QString& s) {
    std::u32string cps;
    for (qsizetype i = 0; i < s.size();) cps += code_point_at(s, i, &i);
    return cps;
}

// Full lower-case form of cps[i]: a capital sigma that ends a word (a cased letter before
// it, none after it, case-ignorable characters passed over) becomes the final sigma.
QString lower_form(const std::u32string& cps, std::size_t i) {
    if (cps[i] == U'\u03A3') {
        std::size_t before = i;
        while (before > 0 && is_case_ignorable(cps[before - 1])) --before;
        std::size_t after = i + 1;
        while (after < cps.size() && is_case_ignorable(cps[after])) ++after;
        if (before > 0 && is_cased(cps[before - 1]) && (after == cps.size() || !is_cased(cps[after])))
            return QStringLiteral("\u03C2");
    }
    return one(cps[i]).toLower();
}

// Full title-case form. Qt gives one-character title mappings and full upper-case
// mappings; where the upper-case form expands (ß -> SS, ﬁ -> FI), the title-case form
// keeps its first cased letter and lowers the others (Ss, Fi), and an iota that stands
// for a subscript stays a subscript.
QString title_form(char32_t c) {
    const char32_t single = QChar::toTitleCase(c);
    const std::u32string upper = code_points(one(c).toUpper());
    if (upper.size() <= 1 || single != c || QChar::category(c) == QChar::Letter_Titlecase) return one(single);
    const bool subscript = one(c).normalized(QString::NormalizationForm_D).contains(QChar(0x0345));
    std::u32string out;
    bool cased_seen = false;
    for (const char32_t u : upper) {
        if (!cased_seen || !is_cased(u)) out += u;
        else if (subscript && u == U'\u0399') out += U'\u0345';
        else out += QChar::toLower(u);
        cased_seen = cased_seen || is_cased(u);
    }
    return from_code_points(out);
}

}  // namespace

QString lower_case(const QString& s) {
    // Only the capital sigma's form depends on its neighbours.
    if (!s.contains(QChar(0x03A3))) return s.toLower();
    const std::u32string cps = code_points_of(s);
    QString out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < cps.size(); ++i) out += lower_form(cps, i);
    return out;
}

QString title_case(const QString& s) {
    const std::u32string cps = code_points_of(s);
    QString out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < cps.size(); ++i) {
        // The predecessor counts as it stands in the text, not as it was mapped.
        const bool after_cased = i > 0 && is_cased(cps[i - 1]);
        out += after_cased ? lower_form(cps, i) : title_form(cps[i]);
    }
    return out;
}

}  // namespace quillory::text
