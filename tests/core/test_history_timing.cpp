// The timing facts of a history and the end time they give, which both the window's end
// estimate and the mockup's end time use.
#include "core/failure.h"
#include "core/history/history_timing.h"
#include "core/history/time_rewrite.h"
#include "history_builder.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

using namespace quillory;

namespace {

// A history whose playlist section holds the plays; before it, in the collection, a start
// time and a duration that must not count.
QString history(const QList<testsupport::Timed>& timed) {
    testsupport::History h = testsupport::timed_history(timed);
    h.collection = {{.key = QStringLiteral("V/:M/:x.mp3"), .tags = QStringLiteral("STARTTIME=\"1\" DURATION=\"9999\"")}};
    return h.text();
}

}  // namespace

TEST(HistoryTiming, FactsOfThePlaylistSection) {
    struct Case {
        const char* name;
        QString text;
        std::optional<HistoryTiming> facts;
    };
    const Case cases[] = {
        {"three plays", history({{79200, "237"}, {85000, "247.5"}, {5400, "300.5"}}),
         HistoryTiming{5400, 300.5, 785.0 / 3, 261, {237, 5800 + 247, 12600 + 300}, 79200}},
        {"one play", history({{100, "59.9"}}), HistoryTiming{100, 59.9, 59.9, 59, {59}, 100}},
        // A long play ahead of shorter ones still reaches furthest.
        {"overlapping plays", history({{100, "900"}, {200, "60"}}), HistoryTiming{200, 60, 480, 480, {900, 900}, 100}},
        // Durations and start times are counted apart: the last of each, wherever it stands.
        // (which pairs no start with a duration: no reach)
        {"a play without duration last", history({{100, "200"}, {400, ""}}), HistoryTiming{400, 200, 200, 200, {}, 100}},
        {"no durations", history({{100, ""}, {400, ""}}), std::nullopt},
        {"no plays", history({}), std::nullopt},
        {"no playlist section", QStringLiteral("<NML><ENTRY STARTTIME=\"5\" DURATION=\"6\"></ENTRY></NML>"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<HistoryTiming> facts = history_timing(c.text);
        ASSERT_EQ(facts.has_value(), c.facts.has_value());
        if (!facts) continue;
        EXPECT_EQ(facts->last_start, c.facts->last_start);
        EXPECT_DOUBLE_EQ(facts->last_duration, c.facts->last_duration);
        EXPECT_DOUBLE_EQ(facts->average, c.facts->average);
        EXPECT_EQ(facts->average_whole, c.facts->average_whole);
        EXPECT_EQ(facts->reach, c.facts->reach);
        EXPECT_EQ(facts->first_start, c.facts->first_start);
    }
    EXPECT_THROW(history_timing(history({{100, "1.2.3"}, {200, "5"}})), Failure);
}

TEST(HistoryTiming, EndTime) {
    // Last start 5400 (01:30), last duration 300.5, average 240.
    const HistoryTiming evening{5400, 300.5, 240.7, 240};
    struct Case {
        HistoryTiming timing;
        qint64 extra, shift, end;
    };
    const Case cases[] = {
        {evening, 0, 0, 5700},                        // the last track at its own length, truncated
        {evening, 15, 0, 5400 + 16 * 240},            // (extra + 1) average durations
        {evening, 1, 0, 5400 + 2 * 240},
        {evening, 0, 600 - 300, 6000},                // the nudges or the shutdown offset move the end
        {evening, 0, -6000, wrap_day(5700 - 6000)},   // back over midnight
        {{86000, 500, 300, 300}, 0, 0, 100},          // past midnight: a time of the next day
        {{86000, 500, 300, 300}, 2, 86400 * 3, 500},  // whole days of shift change nothing
        // Large counts and averages stay a time of day: each factor is taken modulo a day first.
        {{0, 0, 1e9, 1000000000}, 86400LL * 1000000, 0, wrap_day(1000000000)},
        {{-1, 0, 1, 1}, 0, 0, 86399},                 // wrapping is never negative
    };
    for (const Case& c : cases)
        EXPECT_EQ(end_time(c.timing, c.extra, c.shift), c.end)
            << c.timing.last_start << " extra " << c.extra << " shift " << c.shift;

    // The last duration is truncated only when it is used.
    const HistoryTiming huge{0, 1e300, 100, 100};
    EXPECT_EQ(end_time(huge, 1, 0), 200);
    EXPECT_THROW(end_time(huge, 0, 0), Failure);
}

// A negative end nudge may bring the last play up to the one before it, never before it; a
// play after midnight counts from its own date.
TEST(EndNudgeRefusal, RefusesToStartTheLastPlayBeforeThePreviousOne) {
    const QString evening = testsupport::timed_history({{72000, "240.0"}, {72240, "240.0"}}).text();
    QString over_midnight = testsupport::timed_history({{86000, "240.0"}, {100, "240.0"}}).text();
    over_midnight.replace(over_midnight.lastIndexOf("STARTDATE=\"132646161\""), 21, "STARTDATE=\"132646162\"");
    const struct {
        const char* what;
        QString text;
        qint64 end_nudge;
        std::optional<QString> refusal;
    } cases[] = {
        {"a minute earlier", evening, -60, std::nullopt},
        {"up to the previous start", evening, -240, std::nullopt},
        {"before the previous start", evening, -300,
         "⚠ End nudge -5min would start the last track at 19:59, before the one before it (20:00) — nothing generated."},
        {"later", evening, 600, std::nullopt},
        {"after midnight, still after the previous", over_midnight, -300, std::nullopt},
        {"after midnight, before the previous", over_midnight, -1000,
         "⚠ End nudge -16min would start the last track at 23:45, before the one before it (23:53) — nothing generated."},
        {"one play", testsupport::timed_history({{72000, "240.0"}}).text(), -6000, std::nullopt},
    };
    for (const auto& c : cases) {
        const Result<void> nudge = check_end_nudge(c.text, c.end_nudge);
        EXPECT_EQ(nudge.ok() ? std::optional<QString>() : nudge.reason(), c.refusal) << c.what;
    }
}
