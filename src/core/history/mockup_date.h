#pragma once
// The date a mockup may carry in its history stamp instead of its source's: the one rule
// that the window's date fields and the command line's --date share.

#include "core/result.h"

#include <QString>

namespace quillory {

// A date that can stand in a history stamp: four digits, then two and two.
struct MockupDate {
    QString year, month, day;
};

// Year, month and day as typed: the year four digits, the month 1 to 12, the day one of
// that month (29 February only in a leap year), month and day in one or two digits. The
// date with month and day written in two digits, or the reason it is none, naming the first
// wrong field (`month "13" is not 1 to 12`).
Result<MockupDate> mockup_date(const QString& year, const QString& month, const QString& day);

}  // namespace quillory
