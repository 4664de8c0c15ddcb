/*
 * Reads the digits one by one into a positive value and applies the sign last, so the negation
 * cannot overflow.
 */
#include "core/choices/whole_number.h"

#include <limits>

namespace quillory {

std::optional<qint64> whole_number(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    // Blank text and a lone sign end here.
    if (i == t.size()) return std::nullopt;
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        const int d = t[i].digitValue();
        if (d < 0 || t[i].category() != QChar::Number_DecimalDigit) return std::nullopt;
        // Tested before multiplying: after 922337203685477580 a 7 still fits, an 8 does not.
        if (value > (max - d) / 10) return std::nullopt;
        value = value * 10 + d;
    }
    return negative ? -value : value;
}

}  // namespace quillory
