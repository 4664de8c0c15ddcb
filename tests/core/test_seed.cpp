// A seed makes the names repeatable: the seed the user writes, and every local name method
// with and without the chaos boosters run from the same seed twice.
#include "core/names/name_dispatcher.h"
#include "core/names/sanitize.h"
#include "core/support/random_source.h"

#include "job_test_util.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillory;

TEST(Seed, ParseTakesWholeNumbersThatFitSixtyFourBits) {
    const struct {
        QString text;
        std::optional<std::uint64_t> seed;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {" 7\n", 7},
        {"007", 7},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},  // one above the largest
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"1 2", std::nullopt},
        {QString::fromUtf8("\u0663"), std::nullopt},  // an Arabic-Indic digit three
        {QString::fromUtf8("\uFF11"), std::nullopt},  // a full-width one
    };
    for (const auto& c : cases) EXPECT_EQ(rnd::parse_seed(c.text), c.seed) << c.text.toStdString();
}

// Every local method and every booster combination over a dozen tracks: the same seed gives
// the same names; another seed other names wherever a draw is made.
TEST(Seed, SameSeedSameNamesThroughTheDispatcher) {
    QStringList raw;
    for (int k = 1; k <= 12; ++k)
        raw.append(QStringLiteral("%1. Artist %1 Band - Title Number %1 Words (Original Mix).mp3").arg(k));
    QStringList clean;
    for (const QString& name : raw) clean.append(sanitize_track_name(name));

    QTemporaryDir dir;
    const QString list = dir.filePath("names.txt");
    QByteArray list_text;
    for (int k = 1; k <= 12; ++k) list_text += QStringLiteral("Listed %1 Crew - Listed Song %1\n").arg(k).toUtf8();
    testsupport::write_file(list, list_text);

    const LogFn quiet = [](const QString&, LogTag) {};
    const auto names = [&](NameMethod method, bool cross, bool scramble, std::uint64_t seed) {
        rnd::reseed(seed);
        NameStock stock(read_name_list(list), {});
        const std::optional<QStringList> out = _generate_names({method, {}, cross, scramble}, raw, clean, quiet, stock);
        EXPECT_TRUE(out.has_value());
        return out.value_or(QStringList());
    };

    for (const NameMethod method : {NameMethod::auto_generate, NameMethod::shuffle_mix, NameMethod::word_scramble,
                                     NameMethod::txt_default}) {
        for (const bool cross : {false, true}) {
            for (const bool scramble : {false, true}) {
                SCOPED_TRACE(testing::Message() << name_method_text(method).toStdString() << " cross " << cross << " scramble " << scramble);
                const QStringList first = names(method, cross, scramble, 1234);
                ASSERT_EQ(first.size(), 12);
                EXPECT_EQ(names(method, cross, scramble, 1234), first);
                // The swap rules and the built-in list draw nothing by themselves.
                const bool draws = cross || scramble || method == NameMethod::shuffle_mix || method == NameMethod::word_scramble;
                if (draws) { EXPECT_NE(names(method, cross, scramble, 1235), first); }
            }
        }
    }
}
