// Swap-rule fake names and the title-casing they end with.
#include "core/names/swap_names.h"
#include "core/text/title_case.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

using quillory::NameStock;

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

// The swap rules with a stock of one list name, for the cases that a row touches.
QString auto_fake_name(const QString& name) {
    NameStock stock({"Stock - Name"}, {});
    return quillory::auto_fake_name(name, stock);
}

}  // namespace

TEST(TitleCase, WorksOnCodePoints) {
    const std::pair<const char*, const char*> cases[] = {
        {"4k", "4K"},
        {"don't", "Don'T"},
        {"DC/AC", "Dc/Ac"},
        {"hello WORLD", "Hello World"},
        {"\xc7\x86" "ebug", "\xc7\x85" "ebug"},  // dž takes its title-case form Dž
        {"\xc3\xa9t\xc3\xa9", "\xc3\x89t\xc3\xa9"},  // été -> Été
        // Deseret: case pairs outside the Basic Multilingual Plane.
        {"\xf0\x90\x90\xa8\xf0\x90\x90\xa8", "\xf0\x90\x90\x80\xf0\x90\x90\xa8"},
        // A Fraktur capital is a cased letter without a lower-case form: it stays,
        // and the letter after it is lowered.
        {"\xf0\x9d\x94\x98NI", "\xf0\x9d\x94\x98ni"},
        // An emoji is not cased, so a word starts after it.
        {"\xf0\x9f\x98\x80xyz", "\xf0\x9f\x98\x80Xyz"},
        // A letter of a script without case is not cased: the letter after it starts a word.
        {"\xe6\x97\xa5x", "\xe6\x97\xa5X"},
        // Full case mappings: a dotted capital I lowers to i and a combining dot, a capital
        // sigma that ends a word to the final sigma; sharp s and ligatures expand.
        {"K\xc4\xb0L\xc4\xb0M", "Ki\xcc\x87li\xcc\x87m"},                                  // KİLİM
        {"\xce\x9f\xce\x94\xce\x9f\xce\xa3", "\xce\x9f\xce\xb4\xce\xbf\xcf\x82"},        // ΟΔΟΣ -> Οδος
        {"\xce\xa3\xce\x91\xce\xa3 \xce\x91\xce\xa3\xce\x91", "\xce\xa3\xce\xb1\xcf\x82 \xce\x91\xcf\x83\xce\xb1"},  // ΣΑΣ ΑΣΑ -> Σας Ασα
        {"\xce\x9f\xce\xa3'", "\xce\x9f\xcf\x82'"},                                          // ΟΣ' -> Ος'
        {"\xc3\x9f \xef\xac\x81x", "Ss Fix"},                                                  // ß ﬁx
        {"STRA\xc3\x9f" "E", "Stra\xc3\x9f" "e"},                                               // STRAßE -> Straße
        {"\xc5\x89", "\xca\xbcN"},                                                                // ŉ -> ʼN
        {"\xe1\xbe\xb2", "\xe1\xbe\xba\xcd\x85"},                                             // ᾲ keeps its iota subscript
        {"\xe1\xbe\x80", "\xe1\xbe\x88"},                                                       // ᾀ -> ᾈ
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(quillory::text::title_case(u8(in)), u8(out)) << in;
}

TEST(LowerCase, FullMappingsAndTheFinalSigma) {
    const std::pair<const char*, const char*> cases[] = {
        {"K\xc4\xb0L\xc4\xb0M", "ki\xcc\x87li\xcc\x87m"},                                   // KİLİM
        {"\xce\x9f\xce\x94\xce\x9f\xce\xa3 \xce\xa3\xce\x91\xce\xa3", "\xce\xbf\xce\xb4\xce\xbf\xcf\x82 \xcf\x83\xce\xb1\xcf\x82"},  // ΟΔΟΣ ΣΑΣ
        {"\xce\xa3", "\xcf\x83"},                                                                // Σ alone is no word end
        {"\xce\x91\xce\xa3'\xce\x92", "\xce\xb1\xcf\x83'\xce\xb2"},                         // ΑΣ'Β: a letter follows
        {"\xce\x91\xce\xa3.", "\xce\xb1\xcf\x82."},                                           // ΑΣ. ends the word
        {"ABC", "abc"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(quillory::text::lower_case(u8(in)), u8(out)) << in;
}

TEST(AutoFakeName, SwapsByContainmentFirstRowWins) {
    const std::pair<const char*, const char*> cases[] = {
        {"The Killers - Somebody Told Me", "The Survivors - Nobody Told Me"},
        {"Queen - Don't Stop Me Now", "Kings - Don'T Stop Me Now"},
        {"Jetstream - Night Flight", "Propellerstream - Night Flight"},
        {"Queensway - Tipsy", "Kingssway - Sober"},
        {"Queen Queen - x", "Kings Kings - X"},
        {"Coldplay - 4k Dreams", "Warmplay - 4K Dreams"},
        {"DJ Jet - MIX", "Dj Propeller - Mix"},
        {"PSIHOMODO POP - Frida", "Psihomodo Stop - Franka"},
        {"Queen", "Kings"},
        {"Queen &amp; Friends - X", "Kings And Friends - X"},
        {"AC/DC - Thunderstruck", "Dc/Ac - Thunderstruck"},
        {"Someone - Disco 2000 (Live)", "Someone - Disco 1987 (Live)"},
        {"Someone - it&#39;s raining men", "Someone - It Is Slightly Damp Outside"},
        {"QUEEN - Somebody Told Me Twice", "Kings - Nobody Told Me Twice"},
        // "Queen" comes before "The Killers" in the table.
        {"The Killers &amp; Queen - Song", "The Killers And Kings - Song"},
        // Only the first " - " splits: the title keeps the rest.
        {"Metallica - One - Tipsy", "Plastica - One - Sober"},
        // Only the first matching row applies, even when a later row would match too.
        {"Billy Summers - Song", "Billy Winters - Song"},
        // The swapped artist is lowered with the final sigma before it is title-cased.
        {"\xce\x9f\xce\x94\xce\x9f\xce\xa3 Queen - Tipsy", "\xce\x9f\xce\xb4\xce\xbf\xcf\x82 Kings - Sober"},
        {"Ricky Thunder &amp; Nina Fortune - Song", "Ricky Thunder And Nina Misfortune - Song"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(auto_fake_name(u8(in)), u8(out)) << in;
}

TEST(AutoFakeName, RowsApplyToTheirOwnSideOnly) {
    // An artist text in the title, or a title text in the artist, touches nothing.
    for (const char* untouched : {"Tipsy - Queen", "Frida", "Someone - Coldplay Jet Oasis"})
        EXPECT_EQ(auto_fake_name(untouched), "Stock - Name") << untouched;
}

// An untouched name is the real one: it never leaves, not even marked. The stock's names go
// out once each, in list order; a touched name takes none.
TEST(AutoFakeName, UntouchedNamesTakeTheStocksNamesInOrder) {
    NameStock stock({"Alpha - One", "Beta - Two", "Alpha - One", "Gamma - Three"}, {});
    const std::pair<const char*, const char*> cases[] = {
        {"Someone Else - Song", "Alpha - One"},
        {"Queen - Song", "Kings - Song"},
        {"Night &amp; Day - Tune", "Beta - Two"},
        {"AC-DC - Thunderstruck", "Gamma - Three"},  // the list's second "Alpha - One" went out already
        {"Queen &amp; Friends - X", "Kings And Friends - X"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(quillory::auto_fake_name(u8(in), stock), u8(out)) << in;
    for (const char* in : {"lower case - stays", ""}) {
        const QString name = quillory::auto_fake_name(u8(in), stock);
        EXPECT_FALSE(name.contains("(alt)")) << name.toStdString();
        EXPECT_FALSE(name.contains(u8(in), Qt::CaseInsensitive) && *in) << name.toStdString();
    }
}

TEST(AutoFakeName, TableShapes) {
    EXPECT_EQ(quillory::ARTIST_SWAPS.size(), 29);
    EXPECT_EQ(quillory::TITLE_SWAPS.size(), 25);
    // Every row swaps something, and no row is hidden behind an earlier one.
    for (const auto* table : {&quillory::ARTIST_SWAPS, &quillory::TITLE_SWAPS}) {
        for (qsizetype i = 0; i < table->size(); ++i) {
            const QString real = table->at(i).first.toLower();
            EXPECT_NE(real, table->at(i).second.toLower());
            for (qsizetype j = 0; j < i; ++j)
                EXPECT_FALSE(real.contains(table->at(j).first.toLower())) << real.toStdString();
        }
    }
}
