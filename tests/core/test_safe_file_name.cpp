#include "core/names/safe_file_name.h"

#include <gtest/gtest.h>

using quillory::safe_file_name;

TEST(SafeFileName, TurnsPathCharactersIntoHyphens) {
    const struct { const char* in; const char* out; } cases[] = {
        {"AC/DC - Thunderstruck", "AC-DC - Thunderstruck"},
        {"../x", "..-x"},
        {"a\\b:c*d?e\"f<g>h|i", "a-b-c-d-e-f-g-h-i"},
        {"//", "--"},  // no collapsing: only the forbidden characters change
        {"Beyoncé & Jay-Z – Déjà Vu 🎵", "Beyoncé & Jay-Z – Déjà Vu 🎵"},
        {"  spaced  ", "  spaced  "},
        // Control characters and line breaks would split the sidecar's lines or hide in a listing.
        {"Artist\nTitle", "Artist-Title"},
        {"A\r\nB\tC\x01" "D\x7f", "A--B-C-D-"},
        {"Next\xc2\x85Line\xe2\x80\xa8Sep\xe2\x80\xa9Para", "Next-Line-Sep-Para"},
        {"No\xc2\xa0" "Break\xe2\x80\x83Space", "No\xc2\xa0" "Break\xe2\x80\x83Space"},  // spaces stay
    };
    for (const auto& c : cases)
        EXPECT_EQ(safe_file_name(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(SafeFileName, CodePointsThatXmlForbidsBecomeHyphens) {
    const QChar high(0xD83C), low(0xDFB5);  // together U+1F3B5
    const struct { QString in, out; } cases[] = {
        {QString("A") + QChar(0xFFFE) + "B", "A-B"},
        {QString("A") + QChar(0xFFFF), "A-"},
        {QString("lone ") + high + " high", "lone - high"},
        {QString("lone ") + low + " low", "lone - low"},
        {QString(low) + high, "--"},                                   // the wrong order is no pair
        {QString("pair ") + high + low, QString("pair ") + high + low},  // a real pair stays
        {QString("max ") + QChar(0xFFFD), QString("max ") + QChar(0xFFFD)},
    };
    for (const auto& c : cases) EXPECT_EQ(safe_file_name(c.in), c.out) << c.in.toStdString();
}

TEST(SafeFileName, NamesThatWouldMeanAFolderGetASafeForm) {
    EXPECT_EQ(safe_file_name(""), "untitled");
    EXPECT_EQ(safe_file_name("."), "-");
    EXPECT_EQ(safe_file_name(".."), "-");
    EXPECT_EQ(safe_file_name("..."), "...");  // an ordinary (hidden-looking) name, not a folder
    EXPECT_EQ(safe_file_name(".hidden"), ".hidden");
    EXPECT_EQ(safe_file_name(QStringLiteral("A") + QChar(0) + QStringLiteral("B")), "A-B");  // NUL would cut the name
}

// The name that the sidecar and the tags show keeps what only a file name cannot hold.
TEST(OneLineName, KeepsPathCharactersButNoLineBreak) {
    const struct { const char* in; const char* out; } cases[] = {
        {"AC/DC - \"Live\" <1979>", "AC/DC - \"Live\" <1979>"},
        {"..", ".."},
        {"Artist\nTitle\t2", "Artist-Title-2"},
        {"", "untitled"},
    };
    for (const auto& c : cases) EXPECT_EQ(quillory::one_line_name(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}
