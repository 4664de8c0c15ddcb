// The shared text helpers: ordering, words, lines and the artist/title split.
#include "core/text/artist_title.h"
#include "core/text/text.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

namespace text = quillory::text;

namespace {

const QString EMOJI = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600, a surrogate pair in UTF-16

}  // namespace

// Every pair of a table, both ways round, against the order of the decoded code points.
// The table holds the characters where UTF-16 order differs: U+E000 and above against a pair.
TEST(Text, CodePointLessOrdersByCodePoints) {
    const QStringList table = {
        "", "a", "ab", "b", "A", QString(QChar(0xE000)), QString(QChar(0xFF21)), QString(QChar(0xFFFD)),
        EMOJI, "a" + EMOJI, "a" + QString(QChar(0xFFFD)), EMOJI + "a", QString(QChar(0xD7FF)),
    };
    for (const QString& a : table)
        for (const QString& b : table)
            EXPECT_EQ(text::code_point_less(a, b), a.toStdU32String() < b.toStdU32String()) << a.toStdString() << " < " << b.toStdString();
    // The cases UTF-16 order gets wrong, spelled out.
    EXPECT_TRUE(text::code_point_less(QString(QChar(0xFFFD)), EMOJI));
    EXPECT_FALSE(text::code_point_less(EMOJI, QString(QChar(0xE000))));
}

TEST(Text, WordsAreTheRunsBetweenWhiteSpace) {
    const struct {
        QString in;
        QStringList out;
    } cases[] = {
        {"", {}},
        {" \t\n ", {}},
        {"one", {"one"}},
        {"  two   words ", {"two", "words"}},
        {QString::fromUtf8("no\xC2\xA0" "break\xE3\x80\x80ideographic"), {"no", "break", "ideographic"}},
        {QString::fromUtf8("line\xE2\x80\xA8sep\xC2\x85next"), {"line", "sep", "next"}},
        {QString::fromUtf8("zero\xE2\x80\x8Bwidth"), {QString::fromUtf8("zero\xE2\x80\x8Bwidth")}},  // U+200B is no space
        {EMOJI + " x" + EMOJI + " " + EMOJI, {EMOJI, "x" + EMOJI, EMOJI}},
    };
    for (const auto& c : cases) EXPECT_EQ(text::words(c.in), c.out) << c.in.toStdString();
}

TEST(Text, NonBlankLinesAreTrimmedAndBlankOnesLeftOut) {
    const struct {
        QString in;
        QStringList out;
    } cases[] = {
        {"", {}},
        {"\n\n \n\t", {}},
        {"one", {"one"}},
        {"  a b  \n\n\tc\n   \n", {"a b", "c"}},
        {QString::fromUtf8("\xC2\xA0padded\xE2\x80\x83\n"), {"padded"}},
        // A byte-order mark is no white space: it stays with the first line.
        {QString(QChar(0xFEFF)) + "first\nsecond", {QString(QChar(0xFEFF)) + "first", "second"}},
        // Only LF splits: a lone CR is trimmed at an end and kept inside.
        {"a\rb\r", {"a\rb"}},
    };
    for (const auto& c : cases) EXPECT_EQ(text::non_blank_lines(c.in), c.out) << c.in.toStdString();
}

TEST(Text, ArtistAndTitleSplitAtTheFirstSeparator) {
    const struct {
        QString in;
        std::optional<std::pair<QString, QString>> out;
    } cases[] = {
        {"Artist - Title", std::pair{"Artist", "Title"}},
        {"A - B - C", std::pair{"A", "B - C"}},
        {" - ", std::pair{"", ""}},
        {"A  -  B", std::pair{"A ", " B"}},  // untrimmed
        {"Jay-Z", std::nullopt},
        {"A -B", std::nullopt},
        {"A – B", std::nullopt},  // an en dash is no separator
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parts = text::split_artist_title(c.in);
        ASSERT_EQ(parts.has_value(), c.out.has_value()) << c.in.toStdString();
        if (parts) {
            EXPECT_EQ(parts->artist, c.out->first) << c.in.toStdString();
            EXPECT_EQ(parts->title, c.out->second) << c.in.toStdString();
        }
    }
}

TEST(Text, LineBreakingCharacters) {
    for (const char16_t c : {u'\0', u'\t', u'\n', u'\r', u'\x1F', u'\x7F', u'\x85', u'\u2028', u'\u2029'})
        EXPECT_TRUE(text::breaks_line(QChar(c))) << int(c);
    for (const char16_t c : {u' ', u'a', u'-', u'\xA0', u'\u200B', u'\uFEFF', u'\u3000'})
        EXPECT_FALSE(text::breaks_line(QChar(c))) << int(c);
}
