/*
 * Checks year, month and day in that order, because the day's upper limit can only be worked out
 * from a year and month that have already passed. The first field that fails ends the check with
 * its reason.
 */
#include "core/history/mockup_date.h"

#include <optional>

namespace quillory {

namespace {

// The number of a field of 1 to max_digits ASCII digits; a digit of another script would
// not match the history stamp.
std::optional<int> digits_value(const QString& text, qsizetype max_digits) {
    // Bounding the length first keeps the sum small: four digits give at most 9999.
    if (text.isEmpty() || text.size() > max_digits) return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// The month must already be 1 to 12, since it indexes the table directly.
int days_in_month(int year, int month) {
    constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February of 1900 gets 28 days, of 2000 and 2024 29.
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : DAYS[month - 1];
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

QString two_digits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

Result<MockupDate> mockup_date(const QString& year, const QString& month, const QString& day) {
    // digits_value also takes fewer digits, so the exact length is asked here: "987" is refused.
    const std::optional<int> y = year.size() == 4 ? digits_value(year, 4) : std::nullopt;
    if (!y) return Reason{QStringLiteral("year ") + quoted(year) + QStringLiteral(" is not four digits")};
    const std::optional<int> m = digits_value(month, 2);
    if (!m || *m < 1 || *m > 12) return Reason{QStringLiteral("month ") + quoted(month) + QStringLiteral(" is not 1 to 12")};
    const int last = days_in_month(*y, *m);
    const std::optional<int> d = digits_value(day, 2);
    if (!d || *d < 1 || *d > last)
        return Reason{QStringLiteral("day ") + quoted(day) + QStringLiteral(" is not 1 to ") + QString::number(last) +
                      QStringLiteral(" in ") + year + QLatin1Char('-') + two_digits(*m)};
    return MockupDate{year, two_digits(*m), two_digits(*d)};
}

}  // namespace quillory
