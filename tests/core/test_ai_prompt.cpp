// The prompt, the reading of AI answers and the two answer repairs.
#include "core/ai/ai_prompt.h"
#include "core/failure.h"
#include "core/support/random_source.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace quillory;
using Json = nlohmann::ordered_json;

namespace {

QStringList example_lines(const QString& prompt) {
    const QStringList lines = prompt.split(QLatin1Char('\n'));
    return lines.mid(4, 12);
}

// Rows of the pool whose pairs are fixed, by position counted from 0.
const QList<std::pair<int, QString>> FIXED_ROWS = {
    {1, "  INXS - Mystify -> INXSS - Clarify"},
    {2, "  Blondie - One Way Or Another -> Brunettie - This Way Or That Way"},
    {3, "  Queen - A Kind Of Magic -> Kings - A Type Of Sorcery"},
    {6, "  Deep Purple - Smoke On The Water -> Dark Crimson - Fog On The Lake"},
    {8, "  PSIHOMODO POP - Frida [Unplugged] -> PSIHOTEH POP - Freda [Live]"},
    {9, "  Dire Straits - Sultans Of Swing -> Dark Straits - Caliphs Of Groove"},
    {11, "  Fleetwood Mac - Little Lies -> Fleetwood Truck - Small Truths"},
    {12, "  ABBA - Waterloo -> ADDA - Watergate"},
    {13, "  Journey - Don't Stop Believin' -> Voyage - Don't Stop Dreamin'"},
    {15, "  Foreigner - Cold as Ice -> Intruder - Lukewarm as Flame"},
    {17, "  Red Hot Chili Peppers - Otherside -> Pink Mild Bell Peppers - Outerside"},
};

}  // namespace

TEST(BuildPrompt, HasTheFixedLinesTwelveExamplesAndTheNumberedNames) {
    const QStringList names = {"Queen - Bohemian Rhapsody", "Rock &amp; Roll - 01 &quot;Live&quot;", "Đorđe Balašević - Ćaćo 🎵"};
    const QStringList lines = build_prompt(names).split(QLatin1Char('\n'));
    // The last 13 are the ten lines from the blank before the rules to the blank before the names,
    // plus one line for each of the three names.
    ASSERT_EQ(lines.size(), 4 + 12 + 13);
    EXPECT_EQ(lines.mid(0, 4), QStringList({"You are helping a Slovenian DJ create fake track names for an app screenshot mockup.",
                                            "The DJ plays: classic rock, 80s/90s pop, disco, ex-Yugoslav music, Balkan pop, dance/electronic.",
                                            "", "Examples:"}));
    EXPECT_EQ(lines.mid(16), QStringList({"", "MANDATORY RULES:", "1. EVERY artist name MUST change",
                                          "2. Title must also change",
                                          "3. Keep same language (Croatian->Croatian, Slovenian->Slovenian)",
                                          "4. Funny and clever, not generic",
                                          "5. Return ONLY a JSON object {\"names\": [{\"n\": 1, \"name\": \"Artist - Title\"}]}, "
                                          "one item per track with its number, no extra text",
                                          "",
                                          "Now transform these tracks:", "", "1. Queen - Bohemian Rhapsody",
                                          "2. Rock & Roll - 01 \"Live\"", "3. Đorđe Balašević - Ćaćo 🎵"}));
    const QStringList examples = lines.mid(4, 12);
    // A set drops repeats, so twelve entries show that no parody is drawn twice for one prompt.
    // Their texts stay unchecked because this test sets no seed.
    EXPECT_EQ(QSet<QString>(examples.begin(), examples.end()).size(), 12);
    for (const QString& line : examples) EXPECT_TRUE(line.startsWith("  ") && line.contains(" -> ")) << line.toStdString();
    // Without a list of numbers the tracks count from 1, and nothing follows the last name, not
    // even a line break.
    EXPECT_TRUE(build_prompt({"A - B"}).endsWith("\n\n1. A - B"));
    // A part of a set bears the tracks' own numbers.
    EXPECT_TRUE(build_prompt({"A - B", "C - D"}, {26, 57}).endsWith("\n\n26. A - B\n57. C - D"));
}

// The history's names as the service should read them: text, one line each, so that the
// numbers still count the tracks.
TEST(BuildPrompt, WritesEveryNameAsTextOnOneLine) {
    struct Case { QString raw, line; };
    // Entities are decoded once: "&amp;amp;" gives "&amp;" and goes no further. A decoded line
    // break or separator becomes a space, as a tab beside a space merges with it, and what names
    // no usable character ("&bogus;", "&#0;") stays as written.
    const QList<Case> cases = {
        {"Phantasy (Anturage &amp; NekliFF Remix)", "Phantasy (Anturage & NekliFF Remix)"},
        {"Ti &amp;amp; ja - &#268;a&#x10D;ak", "Ti &amp; ja - Čačak"},
        {"Two&#10;Lines\t- Tab&#x2028;Sep", "Two Lines - Tab Sep"},
        {"&bogus; &#0; &lt;3", "&bogus; &#0; <3"},
    };
    QStringList raw;
    for (const Case& c : cases) raw << c.raw;
    const QStringList lines = build_prompt(raw).split(QLatin1Char('\n'));
    // A break that survived in a name would add a line here, so the count is checked before the
    // names are read from the end.
    ASSERT_EQ(lines.size(), 4 + 12 + 10 + cases.size());
    // The names are the last lines of the prompt, so with four cases they are found at size - 4 to
    // size - 1 and numbered 1 to 4.
    for (qsizetype i = 0; i < cases.size(); ++i)
        EXPECT_EQ(lines.at(lines.size() - cases.size() + i), QString::number(i + 1) + ". " + cases.at(i).line);
}

// The test repeats on row numbers the draw that build_prompt makes on its pool. From the same seed
// both must choose the same positions in the same order.
TEST(BuildPrompt, MakesOneSampleDrawAndKeepsTheDrawnOrder) {
    // The numbers 0 to 19 stand for the pool's rows, so this list must be as long as the pool or
    // the two samples part ways.
    QList<int> rows;
    for (int i = 0; i < 20; ++i) rows << i;
    for (std::uint64_t seed : {1u, 2u, 3u, 42u, 2024u}) {
        rnd::reseed(seed);
        const QList<int> drawn = rnd::sample(rows, 12);
        // The integer drawn next serves as a fingerprint of the generator's state. An extra or
        // missing draw inside build_prompt would leave another state and, over so wide a range,
        // almost surely another number.
        const long long after_sample = rnd::integer(0, 1LL << 40);
        rnd::reseed(seed);
        const QStringList examples = example_lines(build_prompt({"A - B"}));
        EXPECT_EQ(rnd::integer(0, 1LL << 40), after_sample) << "build_prompt must draw exactly one sample";
        // Rows absent from FIXED_ROWS are passed over here; their wording may change, while moving
        // a listed row in the pool fails the test.
        for (qsizetype i = 0; i < drawn.size(); ++i)
            for (const auto& [row, line] : FIXED_ROWS)
                if (drawn[i] == row) { EXPECT_EQ(examples[i], line) << "seed " << seed << " position " << i; }
    }
}

TEST(BuildPrompt, PoolHoldsTwentyDistinctParodies) {
    QSet<QString> seen;
    // One prompt shows twelve of the twenty rows, so the pool is gathered over many seeds. The
    // loop ends early once twenty are seen, and 400 seeds bound it when the pool is smaller.
    for (std::uint64_t seed = 0; seed < 400 && seen.size() < 20; ++seed) {
        rnd::reseed(seed);
        for (const QString& line : example_lines(build_prompt({}))) seen.insert(line);
    }
    ASSERT_EQ(seen.size(), 20);
    for (const QString& line : seen) {
        // Removes the two-space indent, then cuts at the arrow. Exactly two pieces here, and two
        // on each side below, mean that no separator occurs inside an artist or title.
        const QStringList pair = line.mid(2).split(" -> ");
        ASSERT_EQ(pair.size(), 2) << line.toStdString();
        const QStringList real = pair[0].split(" - "), fake = pair[1].split(" - ");
        ASSERT_EQ(real.size(), 2) << line.toStdString();
        ASSERT_EQ(fake.size(), 2) << line.toStdString();
        // Each example must itself obey the first two rules of the prompt: the artist changes and
        // so does the title.
        EXPECT_NE(real[0], fake[0]) << line.toStdString();
        EXPECT_NE(real[1], fake[1]) << line.toStdString();
    }
}

// A case without an expected value must be refused. One fence around the whole answer is taken
// off, with or without the lower-case label and line breaks, but text before or after the JSON is
// not forgiven. Other JSON shapes pass, since the shape is judged later by
// numbered_names_from_json.
TEST(ParseAiResponse, FencesAndStrictJson) {
    struct Case { QString text; std::optional<Json> expected; };
    const Json names = Json::array({"Kings - A Type Of Sorcery", "ADDA - Watergate"});
    const QString array = R"(["Kings - A Type Of Sorcery", "ADDA - Watergate"])";
    const QList<Case> cases = {
        {array, names},
        {"```json\n" + array + "\n```", names},
        {"  \n```json\n" + array + "\n```\n  ", names},
        {"```\n" + array + "\n```", names},
        {"```json" + array + "```", names},
        {"```json\n\n" + array + "\n\n```", names},
        {"```JSON\n" + array + "\n```", std::nullopt},          // upper-case label stays and fails
        {array + "\nHope these make you smile!", std::nullopt},
        {"Here you go: " + array, std::nullopt},
        {"```json\n" + array + "\n``` enjoy", std::nullopt},
        {"", std::nullopt},
        {"   \n ", std::nullopt},
        {"```", std::nullopt},
        {QString(QChar(0xFEFF)) + array, std::nullopt},
        {"[\"a\",]", std::nullopt},
        {"{\"names\": [\"a\"]}", Json{{"names", Json::array({"a"})}}},
        {"[1, 2]", Json::array({1, 2})},
        {"\"just text\"", Json("just text")},
    };
    for (const Case& c : cases) {
        if (c.expected) {
            EXPECT_EQ(parse_ai_response(c.text), *c.expected) << c.text.toStdString();
        } else {
            // Caught by hand instead of with EXPECT_THROW, because the start of the description is
            // checked as well as the type.
            try {
                parse_ai_response(c.text);
                ADD_FAILURE() << "accepted: " << c.text.toStdString();
            } catch (const Failure& e) {
                EXPECT_TRUE(e.description().startsWith("the answer is not valid JSON")) << e.what();
            }
        }
    }
}

// The result follows the order of the answer, not the numbers, and a number given twice yields two
// entries: 3, 1, 2, 2 comes back just so.
TEST(NumberedNames, ObjectsOfNumberAndNameGiveNamesInTheOrderWritten) {
    // The escape \x01 ends before the n, which is no hex digit, so the text holds one control
    // character followed by "null".
    const QString control = QStringLiteral("Tab\there - Bell\aand\x01null");
    const QString long_name = QString(2000, QChar(u'ž'));
    // Json::array is spelled out because the library reads a braced list of pairs that each begin
    // with a string as an object.
    const Json answer = {{"names", Json::array({{{"n", 3}, {"name", "A - B"}},
                                                {{"n", 1}, {"name", control.toStdString()}},
                                                {{"n", 2}, {"name", long_name.toStdString()}},
                                                {{"n", 2}, {"name", "Twice - Named"}}})}};
    EXPECT_EQ(numbered_names_from_json(answer),
              (QList<NumberedName>{{3, "A - B"}, {1, control}, {2, long_name}, {2, "Twice - Named"}}));
    // Elements of another shape name no track: their numbers count as missing.
    const Json odd = {{"names", Json::array({"A - B", {{"n", "4"}, {"name", "X - Y"}}, {{"n", 0}, {"name", "Zero - Z"}},
                                             {{"n", -2}, {"name", "M - N"}}, {{"n", 5}}, {{"n", 6.5}, {"name", "H - I"}},
                                             {{"n", 7}, {"name", "Kept - One"}}})}};
    // A faulty element is dropped without failing the answer: a bare string, a number given as
    // text, 0, -2, a missing name and 6.5 all go, and 7 remains.
    EXPECT_EQ(numbered_names_from_json(odd), (QList<NumberedName>{{7, "Kept - One"}}));
    // Here the outer shape is wrong, so the whole answer fails. It must be an object whose "names"
    // is an array; a bare array of names is refused even though parse_ai_response lets it through.
    for (const Json& bad : {Json::object(), Json("A - B"), Json(12), Json(nullptr), Json::array({"A - B"}),
                            Json{{"names", "A - B"}}, Json{{"list", Json::array()}}}) {
        EXPECT_THROW(numbered_names_from_json(bad), Failure) << bad.dump();
    }
}

TEST(NumberedNames, DeeplyNestedAnswerFailsWithoutCrash) {
    // The brackets balance, so this is well-formed JSON and depth is the sole strain. Either step
    // may refuse it, as both calls stand inside the EXPECT_THROW.
    const QString deep = QString(100000, '[') + QString(100000, ']');
    EXPECT_THROW(numbered_names_from_json(parse_ai_response(deep)), Failure);
}

// The count of names while an answer arrives, whatever the cuts: braces and brackets inside
// names, escaped quotes, and the last name counted only once its object closes.
TEST(NumberedNames, TheCountGrowsAsEachNameCloses) {
    const std::string text = R"({"names": [{"n": 1, "name": "A {x} - [B]"}, {"n": 2, "name": "Q \"}\" - R"}, {"n": 3, "name": "C - D"}]})";
    const QString answer = QString::fromStdString(text);
    // Pieces of 1, 2 and 7 characters part escapes from the quotes they guard, so the counter must
    // carry its state between calls; 1000 exceeds the text and feeds it whole.
    for (const int cut : {1, 2, 7, 1000}) {
        AnswerItemCounter counter;
        std::vector<int> counts;
        // feed returns the running total, not the names found in this piece, hence the last value
        // is compared with 3.
        for (qsizetype at = 0; at < answer.size(); at += cut) counts.push_back(counter.feed(QStringView(answer).mid(at, cut)));
        EXPECT_EQ(counts.back(), 3) << cut;
        EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << cut;
    }
    AnswerItemCounter counter;
    EXPECT_EQ(counter.feed(QStringView(answer).left(answer.indexOf("{\"n\": 3"))), 2);
    // These ten characters, from the brace to the quote that opens the next key, begin the third
    // object without closing it, so the total stays 2.
    EXPECT_EQ(counter.feed(QStringView(answer).mid(answer.indexOf("{\"n\": 3")).left(10)), 2);
}

// From four pieces on, the first half, rounded down, is dropped: five pieces lose two and keep
// three, six lose three. An empty piece counts too, so "A -  - B - C" has four. Three or fewer
// stay whole, which protects a title with one " - " of its own.
TEST(SplitKeepSecond, KeepsTheSecondHalfOfFourOrMorePieces) {
    const QList<std::pair<QString, QString>> cases = {
        {"A - B - C - D", "C - D"},
        {"A - B - C - D - E", "C - D - E"},
        {"A - B - C - D - E - F", "D - E - F"},
        {"A - B - C", "A - B - C"},
        {"A - B", "A - B"},
        {"Kings - Bohemian Tragedy - Kings - Magic Sorcery", "Kings - Magic Sorcery"},
        {"A-B-C-D", "A-B-C-D"},
        {"A -  - B - C", "B - C"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(split_keep_second(in), out) << in.toStdString();
}

// Names are compared trimmed and without regard to case. A shared first word counts from four code
// points, so "The" does not make two bands alike while "Fleetwood" does. Two blank names are
// equal.
TEST(TooSim, EqualArtistsOrSharedLongFirstWord) {
    const QList<std::tuple<QString, QString, bool>> cases = {
        {"Fleetwood Truck", "Fleetwood Mac", true},
        {"The Survivors", "The Killers", false},
        {" ADDA ", "adda", true},
        {"Dark Crimson", "Deep Purple", false},
        {"ÉLAN Vital", "élan", true},     // Unicode case, 4 code points
        {"Ćaćo", "ĆAĆO band", true},
        {"Ćać x", "ĆAĆ y", false},        // 3 code points is not enough
        {"", "", true},
        {"", "Queen", false},
        {"  ", "\t", true},
    };
    for (const auto& [f, r, expected] : cases)
        EXPECT_EQ(too_sim(f, r), expected) << f.toStdString() << " / " << r.toStdString();
}

TEST(SmartFix, RulesWithoutDraws) {
    // Short upper-case names move each code point on by one, with Z going round to A: XYZ gives
    // YZA, and the space in "AC DC" becomes "!". The mixed-case names have no vowel in the first
    // word, so one consonant is swapped instead, R for L or z for s, and runs of spaces shrink to
    // one.
    const QList<std::pair<QString, QString>> cases = {
        {"ABBA", "BCCB"},   {"INXS", "JOYT"},   {"XYZ", "YZA"},      {"U2", "V3"},
        {"AC DC", "BD!ED"}, {"QUEEN", "RVFFO"}, {"  INXS ", "JOYT"}, {"AÉ", "BÊ"},
        {"A😀", "B😁"},  // one code point each, not two UTF-16 units
        {"Rhythm  X", "Lhythm X"},
        {"Xyz", "Xys"},
        {"Mtv \t Ptx", "Ntv Ptx"},
        {"", ""},
        {" \n ", ""},
    };
    for (const auto& [in, out] : cases) {
        rnd::reseed(9);
        EXPECT_EQ(smart_fix(in), out) << in.toStdString();
        // The next number must equal the first one after a fresh reseed, which holds when
        // smart_fix has left the generator alone.
        const long long next = rnd::integer(0, 1LL << 40);
        rnd::reseed(9);
        EXPECT_EQ(rnd::integer(0, 1LL << 40), next) << "no draw for " << in.toStdString();
    }
}

TEST(SmartFix, DrawnVowelsAndSuffixes) {
    const QStringList suffixes = {"son", "ski", "ini", "ov", "az", "ey", "o"};
    auto with_suffixes = [&](const QString& a) {
        QSet<QString> out;
        for (const QString& s : suffixes) out.insert(a + s);
        return out;
    };
    // The first vowel of the first word gives way to one of the other four, keeping its case; É is
    // not taken for a vowel, so "Élan" changes its a. With neither a vowel nor a swappable
    // consonant there, as in "Hx  Band", a suffix is added and the inner spaces stay.
    const QList<std::pair<QString, QSet<QString>>> cases = {
        {"Fleetwood Truck", {"Flaetwood Truck", "Flietwood Truck", "Floetwood Truck", "Fluetwood Truck"}},
        {"Queen", {"Qaeen", "Qeeen", "Qieen", "Qoeen"}},
        {"Élan", {"Élen", "Élin", "Élon", "Élun"}},
        {"ABBA  BAND", {"EBBA BAND", "IBBA BAND", "OBBA BAND", "UBBA BAND"}},
        {"Hx  Band", with_suffixes("Hx  Band")},
        {" 12345 ", with_suffixes("12345")},
    };
    // A fixed seed makes the 300 draws per name the same on every run, so the demand below that
    // each option turns up cannot fail by chance now and then.
    rnd::reseed(77);
    for (const auto& [in, options] : cases) {
        QSet<QString> seen;
        for (int i = 0; i < 300; ++i) {
            const QString out = smart_fix(in);
            EXPECT_TRUE(options.contains(out)) << in.toStdString() << " gave " << out.toStdString();
            seen.insert(out);
        }
        EXPECT_EQ(seen, options) << in.toStdString();
    }
}

TEST(SmartFix, DrawsOnceForAVowel) {
    rnd::reseed(5);
    smart_fix("Queen");
    const long long next = rnd::integer(0, 1LL << 40);
    rnd::reseed(5);
    // Repeats the expected draw: u is the first vowel of "Queen", which leaves four to pick from.
    // The list's length matters, since it sets the range drawn from; the picked value does not.
    rnd::pick(QStringList{"a", "e", "i", "o"});
    EXPECT_EQ(rnd::integer(0, 1LL << 40), next);
}

TEST(FixUnchangedArtists, AltersOnlyArtistsTooCloseToTheRealOne) {
    rnd::reseed(3);
    // Each row holds the fake, the real name and the result. The artist is what stands before the
    // first " - ", so the real "01 - Queen - …" has the artist "01" and the fake Queen stays. If
    // either side lacks the separator, the fake passes unchanged.
    const QList<std::tuple<QString, QString, QString>> cases = {
        {"ABBA - Watergate", "ABBA - Waterloo", "BCCB - Watergate"},
        {"ADDA - Watergate", "ABBA - Waterloo", "ADDA - Watergate"},
        {"Queen - Magic Sorcery", "01 - Queen - Bohemian Rhapsody", "Queen - Magic Sorcery"},
        {"ABBA Watergate", "ABBA - Waterloo", "ABBA Watergate"},
        {"ABBA - Watergate", "ABBA", "ABBA - Watergate"},
        {"INXS - Clarify - Live", "INXS - Mystify", "JOYT - Clarify - Live"},
    };
    for (const auto& [fake, real, expected] : cases) {
        const QStringList out = fix_unchanged_artists({fake}, {real});
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(out[0], expected) << fake.toStdString();
    }
    // A lower-case artist takes the vowel rule; the title stays whole.
    const QString fixed = fix_unchanged_artists({"abba - Watergate - Live"}, {"ABBA - Waterloo"}).value(0);
    EXPECT_TRUE(QStringList({"ebba", "ibba", "obba", "ubba"}).contains(fixed.section(" - ", 0, 0))) << fixed.toStdString();
    EXPECT_EQ(fixed.section(" - ", 1), "Watergate - Live");
}

// Names pair up by position and the surplus of either list is dropped: three fakes against five
// tracks give three, six give five.
TEST(FixUnchangedArtists, LengthIsThatOfTheShorterList) {
    const QStringList five = {"A - 1", "B - 2", "C - 3", "D - 4", "E - 5"};
    EXPECT_EQ(fix_unchanged_artists({"X - 1", "Y - 2", "Z - 3"}, five).size(), 3);
    EXPECT_EQ(fix_unchanged_artists({"X - 1", "Y - 2", "Z - 3", "V - 4", "W - 5", "U - 6"}, five).size(), 5);
    EXPECT_TRUE(fix_unchanged_artists({}, five).isEmpty());
}

TEST(FixUnchangedArtists, OddNamesPassWithoutHarm) {
    // No ü counts as a vowel, so the search runs through 2000 characters to the final a.
    const QString long_artist = QString(2000, QChar(u'ü')) + "a";
    const QString control = QStringLiteral("Ctl\x01\x1f\x7f - \t\r\n");
    const QStringList fakes = {long_artist + " - x", control, "", " - ", QString(2000, '-')};
    const QStringList reals = {long_artist + " - y", control, "", " - ", QString(2000, '-')};
    const QStringList out = fix_unchanged_artists(fakes, reals);
    ASSERT_EQ(out.size(), 5);
    // The replacement is drawn, so the expected text borrows the character at index 2000 from the
    // result; the next check makes sure that it did change.
    EXPECT_EQ(out[0], QString(2000, QChar(u'ü')) + out[0].mid(2000, 1) + " - x");
    EXPECT_NE(out[0].mid(2000, 1), "a");
    EXPECT_EQ(split_keep_second(QString(2000, ' ') + " - a - b - c"), "b - c");
}
