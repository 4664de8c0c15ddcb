// The file name of a fake link as a pure rule: cut to what a Linux and a Mac disk take, and
// unique in its folder as a Mac's disk compares names, which Linux would keep apart.
#include "core/names/link_name.h"
#include "core/names/safe_file_name.h"

#include <gtest/gtest.h>

using namespace quillory;

namespace {

// Repeats a whole piece, which may be more than one UTF-16 unit: 70 emoji give 140 units and 280
// bytes. A count of zero or less gives an empty string.
QString repeated(const QString& piece, int count) {
    QString out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

// The same visible word in two encodings: here é is one code point, below it is a plain e followed
// by a combining accent. Qt compares them as different strings, so the tests that use them show
// whether the name rule itself brings them together.
const QString NFC_CAFE = QStringLiteral("Caf\u00E9");
const QString NFD_CAFE = QStringLiteral("Cafe\u0301");

}  // namespace

// The extension and the number count towards the 255 bytes. With ".mp3" 251 bytes are left for the
// name, and " (2)" leaves 247. 83 CJK characters take 249 bytes and an 84th would need 252; 62
// emoji take 248 and a 63rd would need 252. With 250 letters before it, the accented e would end
// at byte 253, so letter and mark both go.
TEST(LinkFileName, FitsBothLimitsAndCutsOnlyWhereAReaderWould) {
    const QString cjk = QStringLiteral("\u6F22");            // three UTF-8 bytes, one UTF-16 unit
    const QString emoji = QStringLiteral("\U0001F600");      // four bytes, a surrogate pair
    const QString accent = QStringLiteral("e\u0301");        // a letter and its combining mark
    const struct {
        const char* what;
        QString name;
        // 1 stands for the plain name and adds no suffix; from 2 on the number goes between the
        // name and the extension.
        int number;
        QString expected;
    } cases[] = {
        {"short", "Deep Sea - Blue Hour", 1, "Deep Sea - Blue Hour.mp3"},
        {"numbered", "Deep Sea - Blue Hour", 2, "Deep Sea - Blue Hour (2).mp3"},
        {"exactly at the limit", QString(251, 'a'), 1, QString(251, 'a') + ".mp3"},
        {"300 ASCII", QString(300, 'a'), 1, QString(251, 'a') + ".mp3"},
        {"300 ASCII, numbered: the suffix fits too", QString(300, 'a'), 2, QString(247, 'a') + " (2).mp3"},
        {"100 CJK: 300 bytes", repeated(cjk, 100), 1, repeated(cjk, 83) + ".mp3"},
        {"70 emoji: never half a pair", repeated(emoji, 70), 1, repeated(emoji, 62) + ".mp3"},
        {"a combining mark at the cut goes with its letter", QString(250, 'a') + accent + "xyz", 1, QString(250, 'a') + ".mp3"},
        {"the letter fits with its mark", QString(248, 'a') + accent + "xyz", 1, QString(248, 'a') + accent + ".mp3"},
        {"no space left at the cut", QString(250, 'a') + " bcd", 1, QString(250, 'a') + ".mp3"},
        {"no point left at the cut", QString(249, 'a') + ". bcd", 1, QString(249, 'a') + ".mp3"},
        {"a short name keeps its own end", "Ends with a point.", 1, "Ends with a point..mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = link_file_name(c.name, ".mp3", c.number);
        EXPECT_EQ(name, c.expected);
        // The byte count is the tighter limit, since UTF-8 never takes fewer bytes than UTF-16
        // takes units: the 83 CJK characters with ".mp3" are 253 bytes but only 87 units.
        EXPECT_LE(name.toUtf8().size(), 255);
        EXPECT_LE(name.size(), 255);
    }
}

// The cases compare only whether two keys are equal and leave the key's own text open. The
// upper-case É against the decomposed é needs case folding and normalization together. Full-width
// letters are only compatibility variants of the plain ones, so a normalization that merged those
// would wrongly join two files.
TEST(MacNameKey, NamesAreOneFileOnAMacWhenTheyDifferOnlyInCaseOrAccentEncoding) {
    const struct {
        QString a, b;
        bool same;
    } cases[] = {
        {"Deep Sea - Blue Hour.mp3", "DEEP SEA - BLUE HOUR.mp3", true},
        {NFC_CAFE + ".mp3", NFD_CAFE + ".mp3", true},
        {NFC_CAFE.toUpper() + ".mp3", NFD_CAFE + ".mp3", true},
        {QStringLiteral("Stra\u00DFe.mp3"), "STRASSE.mp3", true},                       // full folding: ß is ss
        {QStringLiteral("\u0130stanbul.mp3"), QStringLiteral("i\u0307stanbul.mp3"), true},
        {QStringLiteral("\u039C\u0391\u03A1\u0399\u039F\u03A3.mp3"), QStringLiteral("\u03BC\u03B1\u03C1\u03B9\u03BF\u03C2.mp3"), true},
        {QStringLiteral("\uFB01ne.mp3"), "FINE.mp3", true},                              // the ligature folds to f i
        {QStringLiteral("\uFF24\uFF21\uFF26\uFF34.mp3"), "DAFT.mp3", false},           // full-width letters are others
        {"Cafe.mp3", NFC_CAFE + ".mp3", false},                                        // an accent is no case
        {"One.mp3", "One.flac", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mac_name_key(c.a) == mac_name_key(c.b), c.same) << c.a.toStdString() << " / " << c.b.toStdString();
}

// The steps run in order on one folder, and each claim takes its name for the later ones. "deep
// sea - blue hour" for a third file finds the plain name and "(2)" already claimed in other case,
// so it gets "(3)".
TEST(LinkFolder, EachFileGetsANameOfItsOwnAsAMacComparesThem) {
    // What lies in the folder at the start: a file name, and the target if it is a link. A name
    // without a target can never be reused, only avoided.
    const LinkFolder before({
        {"Own.mp3", std::nullopt},                 // the user's file
        {"Kept.mp3", QString("/m/kept.mp3")},      // a link to the very file: used as it is
        {"Other.mp3", QString("/m/elsewhere.mp3")},  // a link to another file: never replaced
        {"Other (2).mp3", std::nullopt},
    });
    const struct {
        const char* what;
        QString name;
        // The real file the link must lead to. A taken name can be used again only when its link
        // has this target and the name is the same to the letter, which is why "KEPT" gets a
        // number although "Kept.mp3" leads to the same file.
        QString target;
        QString file_name;
        // True when the claimed name already leads to the target, be it from the start or from an
        // earlier step, so that there is no link left to make.
        bool exists;
    } steps[] = {
        {"a free name", "Deep Sea - Blue Hour", "/m/1.mp3", "Deep Sea - Blue Hour.mp3", false},
        {"the same name for another file, in other case", "DEEP SEA - BLUE HOUR", "/m/2.mp3", "DEEP SEA - BLUE HOUR (2).mp3", false},
        {"the same name for the same file again: one link", "Deep Sea - Blue Hour", "/m/1.mp3", "Deep Sea - Blue Hour.mp3", true},
        {"a third file", "deep sea - blue hour", "/m/3.mp3", "deep sea - blue hour (3).mp3", false},
        {"accent precomposed", NFC_CAFE, "/m/4.mp3", NFC_CAFE + ".mp3", false},
        {"accent decomposed, another file", NFD_CAFE, "/m/5.mp3", NFD_CAFE + " (2).mp3", false},
        {"the user's file in other case", "own", "/m/6.mp3", "own (2).mp3", false},
        {"a link to the file, found as it is", "Kept", "/m/kept.mp3", "Kept.mp3", true},
        {"that link in other case is another name", "KEPT", "/m/kept.mp3", "KEPT (2).mp3", false},
        {"a link to another file and its next name are taken", "Other", "/m/7.mp3", "Other (3).mp3", false},
        {"AC/DC and AC-DC are one file name", safe_file_name("AC/DC Fake - One"), "/m/8.mp3", "AC-DC Fake - One.mp3", false},
        {"", safe_file_name("AC-DC Fake - One"), "/m/9.mp3", "AC-DC Fake - One (2).mp3", false},
        {"\".\" and \"..\" are no folders", safe_file_name("."), "/m/10.mp3", "-.mp3", false},
        {"", safe_file_name(".."), "/m/11.mp3", "- (2).mp3", false},
        {"a long name twice", QString(300, 'a'), "/m/12.mp3", QString(251, 'a') + ".mp3", false},
        {"", QString(300, 'a'), "/m/13.mp3", QString(247, 'a') + " (2).mp3", false},
    };
    // Claiming changes the folder, so the steps work on a copy while the starting state stays
    // const.
    LinkFolder folder = before;
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.what) + " " + s.name.toStdString());
        const LinkFolder::Claim claim = folder.claim(s.name, ".mp3", s.target);
        EXPECT_EQ(claim.file_name, s.file_name);
        EXPECT_EQ(claim.exists, s.exists);
    }
}
