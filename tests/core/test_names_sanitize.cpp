// Track name clean-up: track numbers, separators, edition remarks, featuring
// credits, file-name characters and white space.
#include "core/names/sanitize.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

using quillory::sanitize_track_name;

namespace {

struct Case {
    const char* input;  // UTF-8
    const char* expected;
};

void expect_cases(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(sanitize_track_name(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << "input: " << c.input;
    }
}

}  // namespace

TEST(SanitizeTrackName, LeadingNumberAndSeparators) {
    expect_cases({
        {"01 - Queen - Bohemian Rhapsody (Remastered 2011)", "Queen - Bohemian Rhapsody"},
        {"_Artist_-_Title", "Artist - Title"},
        {"808 State - Pacific", "State - Pacific"},
        {"1999 - Party Band", "Party Band"},
        {"2Good - Song", "2Good - Song"},
        {"07_Artist_-_Title", "Artist - Title"},
        {"03.\t-_ Artist - Title", "Artist - Title"},
        // Unicode digits count as digits; the cut happens once only.
        {"\xd9\xa1\xd9\xa2 Artist", "Artist"},    // Arabic-Indic 12
        {"\xf0\x9d\x9f\x8f. Artist", "Artist"},    // mathematical bold digit seven
        {"12 - 34 - Song", "34 - Song"},
        {"... - Song", "Song"},
    });
}

TEST(SanitizeTrackName, RemovesEditionRemarksThatFillTheirBrackets) {
    expect_cases({
        {"Song (Remaster)", "Song"},
        {"Song (remastered 2011)", "Song"},
        {"Song (2011 Remaster)", "Song"},
        {"Song [radio   edit]", "Song"},
        {"Song ( Radio Edit )", "Song"},
        {"Song (Radio Edit]", "Song"},
        {"Song [Radio\tEdit)", "Song"},
        {"Song (Radio\xc2\xa0" "Edit)", "Song"},  // no-break space between the words
        {"Song [Single Edit]", "Song"},
        {"Song (Album Version)", "Song"},
        {"Song (Original Mix)", "Song"},
        {"Song (Extended Mix) (extended version) (EXTENDED EDIT)", "Song"},
        {"Song (Club Mix) (Club Edit) (Club Version)", "Song"},
        {"Song (12 Version) (12Mix) (12\xe2\x80\x99 Single)", "Song"},
        {"Song (7 Edit) (7\xe2\x80\x99 Single) (7\"  mix)", "Song"},
        {"Song (12\" Version)", "Song"},
        {"Song (Video) (Music Video) (Official Video) (Official Music Video)", "Song"},
        {"Song (HQ) (HD)", "Song"},
        {"Song [4K]", "Song"},
        {"Song (Live) (Live Version) (Acoustic) (Acoustic Version) (Unplugged)", "Song"},
        {"Song [Mono Version] (Stereo) (Stereo Version) (mono)", "Song"},
        {"Song (Instrumental) (Instrumental Version) (Karaoke) (Karaoke Version)", "Song"},
        {"Song (Bonus Track) (Deluxe) (Deluxe Edition) (Anniversary Edition)", "Song"},
        {"Song (1999)", "Song"},
        {"Song (\xd9\xa1\xd9\xa9\xd9\xa9\xd9\xa9)", "Song"},  // a year in Arabic-Indic digits
        {"Song(Live)x", "Songx"},
        {"Artist - Title ((Radio Edit))", "Artist - Title ()"},
    });
}

TEST(SanitizeTrackName, KeepsRemarksThatAreNotWholePhrases) {
    expect_cases({
        {"Song (Remastered Version)", "Song (Remastered Version)"},
        {"Song (Live at Wembley)", "Song (Live at Wembley)"},
        {"Song (Extended)", "Song (Extended)"},
        {"Song (Music Official Video)", "Song (Music Official Video)"},
        {"Song (12345)", "Song (12345)"},
        {"Song (199)", "Song (199)"},
        {"Song (12\xe2\x80\x9d Version)", "Song (12\xe2\x80\x9d Version)"},  // right double quotation mark
        {"Song (12\"\" Version)", "Song (12- Version)"},
        {"Artist - Title [Version Live]", "Artist - Title [Version Live]"},
        {"Song Radio Edit", "Song Radio Edit"},
    });
}

TEST(SanitizeTrackName, RemovesFeaturingCredits) {
    expect_cases({
        {"Artist - Title (feat. A) (Radio Edit)", "Artist - Title"},
        {"Song (Ft X & Y]", "Song"},
        {"Song [FEAT.\tSomeone (Else]", "Song"},
        {"Song (feat.\nA\nB)", "Song"},
        {"Song (featuring X)", "Song (featuring X)"},
        {"Song (ft.X)", "Song (ft.X)"},
        {"Song (feat..  X)", "Song (feat.. X)"},
        {"Song (feat. A (B) C)", "Song C)"},
        // The remark is only a remark once the credit in front of it is gone: no second pass.
        {"Song (feat. X) (Live)", "Song"},
    });
}

TEST(SanitizeTrackName, FileNameCharactersAndWhiteSpace) {
    expect_cases({
        {"AC/DC - Thunderstruck", "AC-DC - Thunderstruck"},
        {"Artist: Name? - T*tle", "Artist- Name- - T-tle"},
        {"A -- B", "A - B"},
        {"a\\b<c>d|e\"f", "a-b-c-d-e-f"},
        {"A //-- B", "A - B"},
        {"A  \t  B", "A \t B"},                      // only runs of U+0020 collapse
        {"\xc2\xa0" "Song\xc2\xa0", "Song"},          // no-break space at both ends
        {"\xe3\x80\x80" "Song\t\n", "Song"},         // ideographic space, tab, line end
        {"", ""},
        {" ._-_. ", ""},
        {"01", "01"},
        {"01 ", ""},
    });
}

TEST(SanitizeTrackName, WhiteSpaceIsUnicodeWhiteSpaceOnly) {
    // U+180E and U+200B are not white space: they neither pad a phrase nor get trimmed.
    expect_cases({
        {"Song (\xe1\xa0\x8eLive)", "Song (\xe1\xa0\x8eLive)"},
        {"Song\xe2\x80\x8b", "Song\xe2\x80\x8b"},
        {"Song (\xe2\x80\x83Live\xe2\x80\xa8)", "Song"},  // em space, line separator
    });
}
