// The readers of a user's choices, which the window's fields and the command line share.
#include "core/choices/choices.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

using namespace quillory;

namespace {

// The value as text, or the reason after "✗ ", so that one table holds both.
template <class T>
QString shown(const Result<T>& result, const std::function<QString(const T&)>& text) {
    // The mark before a reason keeps a refusal from passing for a value of the same text.
    return result ? text(*result) : QStringLiteral("✗ ") + result.reason();
}

}  // namespace

TEST(Choices, EachReaderTakesWhatItMayAndSaysWhyNot) {
    // Generic, because the readers yield int, qint64 and std::uint64_t. The calls name the type
    // for shown, as it cannot be deduced from a lambda passed for a std::function.
    const auto number = [](const auto& n) { return QString::number(n); };
    // An empty optional is a valid answer, not a refusal: three blank fields keep the source's
    // date. The parts are joined as they come, so "2023-02-09" shows that the reader itself pads
    // the month and day.
    const auto date = [](const std::optional<MockupDate>& d) {
        return d ? d->year + "-" + d->month + "-" + d->day : QStringLiteral("source's date");
    };
    // Nudges are typed in minutes and returned in seconds, so -5 gives -300. The largest accepted,
    // 153722867280912930, times 60 is 9223372036854775800, just 7 below the 64-bit limit; one
    // minute more would overflow. Likewise 3000000000 is a whole number but does not fit an int.
    const struct {
        QString got, expected;
    } cases[] = {
        {shown<int>(read_tracks("--tracks", " 12 "), number), "12"},
        {shown<int>(read_tracks("--tracks", "0"), number), "✗ --tracks must be at least 1"},
        {shown<int>(read_tracks("--tracks", "3000000000"), number), "✗ --tracks needs a whole number, not \"3000000000\""},
        {shown<qint64>(read_nudge("--start-nudge", "-5"), number), "-300"},
        {shown<qint64>(read_nudge("--start-nudge", "+2"), number), "120"},
        {shown<qint64>(read_nudge("--end-nudge", ""), number), "✗ --end-nudge needs a whole number, not \"\""},
        // Minutes whose seconds a 64-bit count cannot hold are no nudge.
        {shown<qint64>(read_nudge("--end-nudge", "153722867280912931"), number),
         "✗ --end-nudge needs a whole number, not \"153722867280912931\""},
        {shown<qint64>(read_nudge("--end-nudge", "153722867280912930"), number), "9223372036854775800"},
        {shown<std::uint64_t>(read_seed("--seed", "18446744073709551615"), number), "18446744073709551615"},
        {shown<std::uint64_t>(read_seed("--seed", "-1"), number),
         "✗ --seed needs a whole number from 0 to 18446744073709551615, not \"-1\""},
        {shown<std::optional<MockupDate>>(read_date("", "", ""), date), "source's date"},
        {shown<std::optional<MockupDate>>(read_date("2023", "2", "9"), date), "2023-02-09"},
        {shown<std::optional<MockupDate>>(read_date("2023", "", ""), date), "✗ month \"\" is not 1 to 12"},
        {shown<MockupDate>(read_date("--date", "2024-2-29"), [&](const MockupDate& d) { return date(d); }), "2024-02-29"},
        {shown<MockupDate>(read_date("--date", "2024/2/29"), [&](const MockupDate& d) { return date(d); }),
         "✗ --date needs Y-M-D in digits, e.g. 2023-12-31, not \"2024/2/29\""},
        {shown<NameMethod>(read_method(u"auto"), name_method_text), "auto"},
        {shown<NameMethod>(read_method(u"Auto"), name_method_text), "✗ unknown method \"Auto\""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(Choices, TheRefusalsOfAHistoryPathAndOfAListlessCustomMethod) {
    // The ending is matched without regard to case and must close the name, so ".nml" in the
    // middle is not enough.
    EXPECT_TRUE(has_history_file_name(u"/sets/SET.NmL"));
    EXPECT_FALSE(has_history_file_name(u"/sets/set.nml.txt"));
    NameChoice choice;
    EXPECT_TRUE(check_name_choice(choice).ok());
    // Only this method is shown to need a list. The test creates no file at the path given below,
    // so the check asks for a path, not for a readable file.
    choice.method = NameMethod::txt_custom;
    EXPECT_EQ(check_name_choice(choice).reason(), "no custom txt file selected.");
    choice.names_file = "/lists/names.txt";
    EXPECT_TRUE(check_name_choice(choice).ok());
}
