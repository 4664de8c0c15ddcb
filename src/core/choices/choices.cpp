/*
 * Turns the text of options and fields into typed values, or into a Reason that quotes or names
 * what was refused. The track count and the nudge go through whole_number, the seed through
 * parse_seed. A date given as one text is split and handed to the three-field reader, which leaves
 * judging the date itself to mockup_date.
 */
#include "core/choices/choices.h"

#include "core/choices/whole_number.h"
#include "core/support/random_source.h"

#include <QRegularExpression>
#include <limits>

namespace quillory {

namespace {

QString quoted(QStringView text) { return QLatin1Char('"') + text.toString() + QLatin1Char('"'); }

Reason not_whole(const QString& name, const QString& text) {
    return {name + QStringLiteral(" needs a whole number, not ") + quoted(text)};
}

}  // namespace

bool has_history_file_name(QStringView path) { return path.endsWith(QLatin1String(".nml"), Qt::CaseInsensitive); }

Result<void> check_name_choice(const NameChoice& choice) {
    if (choice.method == NameMethod::txt_custom && choice.names_file.isEmpty())
        return Reason{QStringLiteral("no custom txt file selected.")};
    return {};
}

Result<NameMethod> read_method(QStringView text) {
    if (const std::optional<NameMethod> method = parse_name_method(text)) return *method;
    return Reason{QStringLiteral("unknown method ") + quoted(text)};
}

Result<int> read_tracks(const QString& name, const QString& text) {
    const std::optional<qint64> n = whole_number(text);
    // The range is tested before the cast, which could otherwise change the value. So 3000000000
    // gets the same reason as "x", while 0 and -5 pass here and are told "must be at least 1".
    if (!n || *n > std::numeric_limits<int>::max() || *n < std::numeric_limits<int>::min()) return not_whole(name, text);
    if (*n < 1) return Reason{name + QStringLiteral(" must be at least 1")};
    return static_cast<int>(*n);
}

Result<qint64> read_nudge(const QString& name, const QString& minutes) {
    // Seconds must hold the nudge; any nudge beyond that is no time of day anyway.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 60;
    const std::optional<qint64> m = whole_number(minutes);
    // Bounding the minutes on both sides keeps the multiplication by 60 from overflowing; "-5"
    // passes and gives -300.
    if (!m || *m > limit || *m < -limit) return not_whole(name, minutes);
    return *m * 60;
}

Result<std::uint64_t> read_seed(const QString& name, const QString& text) {
    if (const std::optional<std::uint64_t> seed = rnd::parse_seed(text)) return *seed;
    return Reason{name + QStringLiteral(" needs a whole number from 0 to 18446744073709551615, not ") + quoted(text)};
}

Result<MockupDate> read_date(const QString& name, const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^([0-9]+)-([0-9]+)-([0-9]+)$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch()) return Reason{name + QStringLiteral(" needs Y-M-D in digits, e.g. 2023-12-31, not ") + quoted(text)};
    Result<std::optional<MockupDate>> date = read_date(m.captured(1), m.captured(2), m.captured(3));
    if (!date) return Reason{name + QStringLiteral(": ") + date.reason()};
    // The pattern puts at least one digit in each piece, so the three-field reader cannot answer
    // "no date" here. The first star opens the Result, the second the optional inside it.
    return **date;
}

Result<std::optional<MockupDate>> read_date(const QString& year, const QString& month, const QString& day) {
    // Empty fields keep the source's own date; a date half typed is a mistake, not a wish.
    if (year.isEmpty() && month.isEmpty() && day.isEmpty()) return std::optional<MockupDate>();
    Result<MockupDate> date = mockup_date(year, month, day);
    if (!date) return Reason{date.reason()};
    return std::optional<MockupDate>(*std::move(date));
}

}  // namespace quillory
