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

}  // namespace

QString title_case(const QString& s) {
    QString out;
    out.reserve(s.size());
    bool after_cased = false;
    for (qsizetype i = 0; i < s.size();) {
        const char32_t c = code_point_at(s, i, &i);
        const char32_t mapped = after_cased ? QChar::toLower(c) : QChar::toTitleCase(c);
        if (QChar::requiresSurrogates(mapped)) {
            out.append(QChar(QChar::highSurrogate(mapped)));
            out.append(QChar(QChar::lowSurrogate(mapped)));
        } else {
            out.append(QChar(mapped));
        }
        // The predecessor counts as it stands in the text, not as it was mapped.
        after_cased = is_cased(c);
    }
    return out;
}

}  // namespace quillory::text
