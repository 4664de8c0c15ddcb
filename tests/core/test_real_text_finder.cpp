// The look-up of real texts inside shown texts: whole words, case folded, in one pass.
#include "core/text/real_text_finder.h"
#include "core/text/text.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

using quillory::text::RealTextFinder;

namespace {

const RealTextFinder FINDER({"Bicep", "Born  Slippy", "Slippy Nuxx", "Underworld", "World", "Open-Up", "Don't Stop",
                             QString::fromUtf8("\xF0\x9D\x94\x98ni Tune"), "Céline"});

}  // namespace

TEST(RealTextFinder, FindsWholeWordsInAnyCaseAndSpacing) {
    struct Case {
        const char* shown;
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
        {"\xF0\x9D\x94\x98NI tune", {"\xF0\x9D\x94\x98ni Tune"}},  // outside the Basic Multilingual Plane
        {"CÉLINE - x", {"Céline"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FINDER.found_in(QString::fromUtf8(c.shown)), c.found) << c.shown;
        EXPECT_EQ(FINDER.shows_real_text(QString::fromUtf8(c.shown)), !c.found.isEmpty()) << c.shown;
    }
}

// Only texts that identify a track are looked for.
TEST(RealTextFinder, KeepsOnlyIdentifyingTexts) {
    const RealTextFinder finder({"Home", "12345", "Original Mix", "(Extended Mix)", "Radio Edit", "Unknown Artist",
                                 "Various Artists", "  ", "A - B", "Homes", "homes", "Track 1"});
    EXPECT_EQ(finder.size(), 3);  // "A - B" has five characters and letters; "homes" once
    EXPECT_EQ(finder.found_in(QString("Home Sweet Home, Original Mix (Extended Mix) 12345 by Various Artists")), QStringList{});
    EXPECT_EQ(finder.found_in(QString("a-b homes track 1")), (QStringList{"A - B", "Homes", "Track 1"}));
    EXPECT_FALSE(RealTextFinder().shows_real_text(QString("anything")));
}
