// The mockup's date: the rule the window's date fields and the command line's --date share.
#include "core/history/mockup_date.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

using namespace quillory;

TEST(MockupDate, ValidDatesAreWrittenWithTwoDigitMonthAndDay) {
    const struct {
        const char *year, *month, *day, *written;
    } cases[] = {
        {"2019", "06", "18", "2019y06m18d"}, {"2024", "2", "29", "2024y02m29d"}, {"2000", "02", "29", "2000y02m29d"},
        {"2023", "12", "31", "2023y12m31d"}, {"1999", "1", "1", "1999y01m01d"},  {"2023", "04", "30", "2023y04m30d"},
    };
    for (const auto& c : cases) {
        const auto date = mockup_date(c.year, c.month, c.day);
        ASSERT_TRUE(date.ok()) << c.written << ": " << date.reason().toStdString();
        const MockupDate& d = *date;
        EXPECT_EQ(d.year + "y" + d.month + "m" + d.day + "d", c.written);
    }
}

TEST(MockupDate, TheFirstWrongFieldIsNamed) {
    const struct {
        const char *year, *month, *day, *why;
    } cases[] = {
        {"2019", "13", "18", "month \"13\" is not 1 to 12"},
        {"2019", "00", "18", "month \"00\" is not 1 to 12"},
        {"2019", "", "18", "month \"\" is not 1 to 12"},
        {"2019", "012", "18", "month \"012\" is not 1 to 12"},
        {"2019", "06", "31", "day \"31\" is not 1 to 30 in 2019-06"},
        // Every month of 30 days, each on its own: one given 31 would let the day through.
        {"2023", "04", "31", "day \"31\" is not 1 to 30 in 2023-04"},
        {"2023", "9", "31", "day \"31\" is not 1 to 30 in 2023-09"},
        {"2023", "11", "31", "day \"31\" is not 1 to 30 in 2023-11"},
        {"2023", "2", "29", "day \"29\" is not 1 to 28 in 2023-02"},   // not a leap year
        {"1900", "02", "29", "day \"29\" is not 1 to 28 in 1900-02"},  // a century that is none
        {"2019", "06", "0", "day \"0\" is not 1 to 30 in 2019-06"},
        {"2019", "06", "", "day \"\" is not 1 to 30 in 2019-06"},
        {"2019", "06", "1x", "day \"1x\" is not 1 to 30 in 2019-06"},
        {"20190", "06", "18", "year \"20190\" is not four digits"},
        {"19", "06", "18", "year \"19\" is not four digits"},
        {"", "", "", "year \"\" is not four digits"},
        {"２０１９", "06", "18", "year \"２０１９\" is not four digits"},  // digits of another width
        {"2019", "1%2", "18", "month \"1%2\" is not 1 to 12"},
        {"2019", "13", "99", "month \"13\" is not 1 to 12"},  // the first wrong field only
    };
    for (const auto& c : cases) {
        const auto date = mockup_date(QString::fromUtf8(c.year), c.month, c.day);
        ASSERT_FALSE(date.ok()) << c.why;
        EXPECT_EQ(date.reason(), QString::fromUtf8(c.why));
    }
}
