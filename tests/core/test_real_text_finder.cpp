// The look-up of real texts inside shown texts: one folding for both sides, whole words, each
// credited artist and each title without its mix, in one pass.
#include "core/text/real_text_finder.h"
#include "core/text/text.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

using quillory::text::folded_words;
using quillory::text::RealTextFinder;
using quillory::text::RealTexts;

namespace {

// U+10400 DESERET CAPITAL LONG I, whose lower case U+10428 lies outside the BMP too.
const QString DESERET_UPPER = QString::fromUtf8("\xF0\x90\x90\x80");
const QString DESERET_LOWER = QString::fromUtf8("\xF0\x90\x90\xA8");

const RealTextFinder FINDER({.others = {"Bicep", "Born  Slippy", "Slippy Nuxx", "Underworld", "World", "Open-Up",
                                        "Don't Stop", DESERET_UPPER + "ni Tune", "Céline"}});

}  // namespace

TEST(RealTextFinder, FindsWholeWordsInAnyCaseAndSpacing) {
    struct Case {
        QString shown;
        QStringList found;
    };
    const Case cases[] = {
        {"Bicep - Glue", {"Bicep"}},
        {"DJ BICEP!", {"Bicep"}},
        {"Biceps - Curl", {}},              // inside a longer word
        {"xBicep", {}},
        {"Bicep2", {}},                      // a digit is part of the word
        {"born slippy nuxx", {"Born Slippy", "Slippy Nuxx"}},  // overlapping texts both, in order of their ends
        {"Underworld", {"Underworld"}},      // "World" ends inside it, not as a word
        {"Around The World", {"World"}},
        {"OPEN UP", {"Open-Up"}},            // punctuation and white space between words are one space
        {"open\tup", {"Open-Up"}},
        {"opened up", {}},
        {"Don T Stop Me", {"Don't Stop"}},
        {DESERET_LOWER + "NI tune", {DESERET_UPPER + "ni Tune"}},  // outside the Basic Multilingual Plane
        {"CÉLINE - x", {"Céline"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FINDER.found_in(c.shown), c.found) << c.shown.toStdString();
        EXPECT_EQ(FINDER.shows_real_text(c.shown), !c.found.isEmpty()) << c.shown.toStdString();
    }
}

// The shapes in which the same letters reach a tag and a name: Mac file names decompose
// accents, a name may be typed in full-width letters, ligatures, capitals that fold to more
// than one letter, and scripts whose lower case depends on the place in the word.
TEST(RealTextFinder, FoldsBothSidesTheSameWay) {
    const struct {
        const char* what;
        QString real, shown;
        bool found;
    } cases[] = {
        {"an accent decomposed in the name", "Beyoncé", "Beyonce\u0301 - Halo Light", true},
        {"an accent decomposed in the tag", "Beyonce\u0301", "BEYONCÉ", true},
        {"an accent left out", "Sigur Rós", "Sigur Ros - Untitled Fog", true},
        {"full-width letters and space", "Daft Punk", "ＤＡＦＴ\u3000ＰＵＮＫ - One", true},
        {"a ligature", "Final Flight", "Fake - \uFB01nal \uFB02ight", true},
        {"a dotted capital I and a dotless i", "İbrahim Tatlıses", "İBRAHİM TATLISES", true},
        {"ß and ss", "Weiße Straße", "WEISSE STRASSE", true},
        {"capital ẞ and ß", "WEIẞE STRAẞE", "weiße straße", true},
        {"a final sigma: case folding, not lower case", "ΜΑΡΙΟΣ", "Μαριος - Fake", true},
        {"a stroked letter", "Røyksopp", "ROYKSOPP", true},
        {"a symbol that compatibility spells in letters stands apart", "Daft Punk", "Daft Punk™ Tribute", true},
        {"an accent does not split a word", "Jónsi", "Jo Nsi", false},
        {"still whole words", "Sigur Rós", "Sigur Rosa", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RealTextFinder finder({.others = {c.real}});
        EXPECT_EQ(finder.found_in(c.shown), c.found ? QStringList{c.real} : QStringList{});
    }
    EXPECT_EQ(folded_words(QString("ＤＡＦＴ\u3000ＰＵＮＫ™ – Weiße \uFB01x, Rós!")), "daft punk tm weisse fix ros");
}

// Each credit is looked for whole and per credited artist, each title whole and without its
// mix or featured artists; artists from 3 letters, titles from 4, other texts from 5.
TEST(RealTextFinder, LooksForEachCreditedArtistAndEachTitleWithoutItsMix) {
    const struct {
        const char* what;
        RealTexts real;
        QString shown;
        QStringList found;
    } cases[] = {
        {"one artist of two", {.credits = {"Ry, Frank Wiedemann"}}, "Frank Wiedemann - Paper Lantern", {"Frank Wiedemann"}},
        {"an artist under 3 letters", {.credits = {"Ry, Frank Wiedemann"}}, "Ry - Paper Lantern", {}},
        {"joined by &", {.credits = {"Kölsch & Tiga"}}, "Tiga - Fake", {"Tiga"}},
        {"joined by and", {.credits = {"Marco Faraone And Arado"}}, "Arado Nights", {"Arado"}},
        {"joined by Ft.", {.credits = {"Art Of Shades Ft. Soukaina"}}, "  Art Of Shades aka Leonardo", {"Art Of Shades"}},
        {"joined by vs., feat., x, with, / and ;",
         {.credits = {"Sven Väth vs. Moby feat. Jet x Muse with Kygo / ABBA; Zoot"}},
         "Moby, Jet, Muse, Kygo, Abba, Zoot",
         {"Moby", "Jet", "Muse", "Kygo", "ABBA", "Zoot"}},
        {"separator words only as whole words", {.credits = {"Felix Xavier", "Andrew Weatherall"}},
         "Xavier Weatherall", {}},
        {"a short artist alone", {.credits = {"Moby"}}, "Moby - Fake Porcelain", {"Moby"}},
        {"a title with its mix", {.titles = {"Raider (Original Mix)"}}, "Fake Ten - Raider", {"Raider"}},
        {"a title with a dashed mix", {.titles = {"Hale Bopp - Extended Mix"}}, "Hale Bopp Nights", {"Hale Bopp"}},
        {"a title cut off inside a bracket", {.titles = {"Perihelion (Original Mix) [Tra"}}, "Perihelion Fake", {"Perihelion"}},
        {"a title's own brackets stay",
         {.titles = {"(Love Is Like A) Heat Wave [Live]"}},
         "Love Is Like A Heat Wave - Heat Wave",
         {"(Love Is Like A) Heat Wave"}},
        {"a title's featured artist",
         {.titles = {"El Sueno feat. Martina Camargo (Original Mix)"}},
         "Martina Camargo - El Sueno",
         {"Martina Camargo", "El Sueno"}},
        {"a title's bracketed featured artist", {.titles = {"Left (feat. Fabian Reichelt)"}}, "Fabian Reichelt - Left",
         {"Fabian Reichelt", "Left"}},
        {"a title of 4 letters", {.titles = {"Yoyo"}}, "Yoyo Ma - Fake", {"Yoyo"}},
        {"a title under 4 letters", {.titles = {"Hal", "Hi (Original Mix)"}}, "Hal - Hi", {}},
        {"another text under 5 letters", {.others = {"Moby"}}, "Moby - Fake", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RealTextFinder(c.real).found_in(c.shown), c.found);
    }
}

// Only texts that identify a track are looked for.
TEST(RealTextFinder, KeepsOnlyIdentifyingTexts) {
    const RealTextFinder finder({.credits = {"Various Artists & Bob", "VA", "Unknown Artist"},
                                 .titles = {"Intro", "Untitled", "Home", "(Extended Mix)"},
                                 .others = {"Home", "12345", "Original Mix", "Radio Edit", "Unknown Artist",
                                            "Various Artists", "  ", "A - B", "Homes", "homes", "Track 1"}});
    // The first credit whole and Bob, Home (a title), Homes once, Track 1.
    EXPECT_EQ(finder.size(), 5);
    EXPECT_EQ(finder.found_in(QString("Sweet Intro, Original Mix (Extended Mix) 12345 by Various Artists, A-B VA")),
              QStringList{});
    EXPECT_EQ(finder.found_in(QString("bob's home: homes track 1")), (QStringList{"Bob", "Home", "Homes", "Track 1"}));
    EXPECT_FALSE(RealTextFinder().shows_real_text(QString("anything")));
}

// A real text too long for the automaton is still found as whole words, folded like every
// other, only in a shown text at least as long, and named by its beginning.
TEST(RealTextFinder, FindsAVeryLongTextAndNamesItByItsBeginning) {
    QStringList words;
    for (int i = 0; i < 200; ++i) words.append(QStringLiteral("Wörd%1").arg(i));
    const QString title = words.join(' ');  // over 1,000 units
    const RealTextFinder finder({.titles = {title}, .others = {"Bicep"}});
    const QString named = "Wörd0 Wörd1 Wörd2 Wörd3 Wörd4 Wörd5 Wörd6 Wörd7 Wörd8 Wörd9…";  // its first 60 code points
    const struct {
        QString shown;
        QStringList found;
    } cases[] = {
        {"Bicep, then " + title.toUpper().replace(' ', "  -  ") + " at last", {"Bicep", named}},
        {title + "s", {}},         // inside a longer word
        {words.first(), {}},       // a shown text shorter than it
        {"x" + title, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(finder.found_in(c.shown), c.found) << c.shown.left(40).toStdString();
    EXPECT_TRUE(finder.shows_real_text(title));
}

// Many texts whose words start and go on with units across the whole range (Latin, Greek,
// CJK, a pair of surrogates), added in an order that is not the units' order: the automaton
// finds each under the others' shared beginnings, and nothing a unit away from one.
TEST(RealTextFinder, FindsEachOfManyTextsThatShareBeginnings) {
    const QStringList stems = {QString::fromUtf8("zeta"), QString::fromUtf8("\xCE\xB6\xCE\xB7"),
                               QString::fromUtf8("\xE9\x9F\xB3\xE6\xA5\xBD"), DESERET_LOWER + "x", "alpha", "mu"};
    QStringList texts;
    for (const QString& first : stems)
        for (const QString& second : stems) texts.append(first + second + " " + second + first);
    const RealTextFinder finder({.others = texts});
    ASSERT_EQ(finder.size(), texts.size());
    for (const QString& text : texts) {
        EXPECT_EQ(finder.found_in("- " + text + " -"), QStringList{text}) << text.toStdString();
        EXPECT_FALSE(finder.shows_real_text(text.chopped(1) + "q")) << text.toStdString();
    }
}
