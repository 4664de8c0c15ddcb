// The run's stock of fake names: the built-in list, then names invented from it.
#include "core/names/name_stock.h"
#include "core/support/random_source.h"
#include "core/text/text.h"
#include "qstring_printer.h"
#include "test_support.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillory;

namespace {

QStringList draw(NameStock& stock, int count) {
    QStringList names;
    for (int i = 0; i < count; ++i) names.append(stock.next());
    return names;
}

}  // namespace

// The list first, each name once; then every artist with every other title, in an order drawn
// from the random source; past every pair, the pairs again with " 2", " 3"…
TEST(NameStock, TheListThenInventedPairsThenNumberedRounds) {
    rnd::reseed(3);
    NameStock stock({"Alpha - One", "Beta - Two", "alpha - one"}, {});
    const QStringList names = draw(stock, 8);
    EXPECT_EQ(names.first(2), (QStringList{"Alpha - One", "Beta - Two"}));
    const QSet<QString> pairs = {"Alpha - Two", "Beta - One"};
    EXPECT_EQ(QSet<QString>(names.begin() + 2, names.begin() + 4), pairs);
    EXPECT_EQ(QSet<QString>(names.begin() + 4, names.begin() + 6), (QSet<QString>{"Alpha - Two 2", "Beta - One 2"}));
    EXPECT_EQ(QSet<QString>(names.begin() + 6, names.begin() + 8), (QSet<QString>{"Alpha - Two 3", "Beta - One 3"}));
}

TEST(NameStock, InventedNames) {
    QStringList list;
    for (const char* artist : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"})
        for (const char* title : {"One", "Two"}) list.append(QString(artist) + " " + title + " - Song " + title + " " + artist);
    const text::RealTextFinder real({.others = {"Gamma Two", "Song One Alpha", "Delta One - Song Two Beta"}});
    struct Case {
        const char* what;
        std::uint64_t seed;
        int count;
    };
    for (const Case& c : {Case{"the list used up", 1, 10}, Case{"well past the list", 2, 60}, Case{"past every pair", 3, 200}}) {
        SCOPED_TRACE(c.what);
        rnd::reseed(c.seed);
        NameStock stock(list, real);
        stock.mark_used("BETA ONE - SONG ONE BETA");
        const QStringList names = draw(stock, c.count);
        QSet<QString> folded;
        for (const QString& name : names) {
            folded.insert(name.toCaseFolded());
            // Never a name that shows a real text, nor one already handed out or marked.
            for (const char* shown : {"gamma two", "song one alpha", "delta one - song two beta", "beta one - song one beta"})
                EXPECT_FALSE(name.toLower().contains(shown)) << name.toStdString();
            EXPECT_FALSE(name.contains("(alt)"));
        }
        EXPECT_EQ(folded.size(), names.size());
        // The list's usable names come first, in list order.
        EXPECT_EQ(names.first(7), (QStringList{"Alpha Two - Song Two Alpha", "Beta Two - Song Two Beta",
                                               "Gamma One - Song One Gamma", "Delta One - Song One Delta",
                                               "Delta Two - Song Two Delta", "Epsilon One - Song One Epsilon",
                                               "Epsilon Two - Song Two Epsilon"}));
        // The same seed gives the same names again.
        rnd::reseed(c.seed);
        NameStock again(list, real);
        again.mark_used("beta one - song one beta");
        EXPECT_EQ(draw(again, c.count), names);
    }
    // Another seed, other invented names.
    const auto invented = [&](std::uint64_t seed) {
        rnd::reseed(seed);
        NameStock stock(list, real);
        return draw(stock, 40).mid(8);
    };
    const QStringList a = invented(4), b = invented(5);
    EXPECT_NE(a, b);
}

// When no pair can serve, the names are stand-ins that name nothing; the stock never runs dry.
TEST(NameStock, StandInsWhenNothingElseServes) {
    NameStock stock({"Gamma - One", "Gamma - Two"}, text::RealTextFinder({.others = {"Gamma"}}));
    EXPECT_EQ(draw(stock, 2), (QStringList{"Stand-In 1 - Untitled 1", "Stand-In 2 - Untitled 2"}));
    NameStock empty({}, {});
    EXPECT_EQ(empty.next(), "Stand-In 1 - Untitled 1");
}

// "txt_default" takes what is left of the list at once; later names are invented.
TEST(NameStock, TheRestOfTheList) {
    NameStock stock({"Alpha - One", "Beta - Two", "Gamma - Three"}, text::RealTextFinder({.others = {"Gamma"}}));
    stock.mark_used("alpha - ONE");
    EXPECT_EQ(stock.rest_of_list(), QStringList{"Beta - Two"});
    EXPECT_EQ(stock.rest_of_list(), QStringList{});
    const QString invented = stock.next();
    EXPECT_TRUE(invented == "Alpha - Two" || invented == "Beta - One" || invented == "Alpha - Three" ||
                invented == "Beta - Three")
        << invented.toStdString();
}

// The built-in list's parodies keep the real words of famous artists: a set that plays them
// passes those names over.
TEST(NameStock, TheBuiltInListPassesOverTheSetsRealNames) {
    const QStringList list = builtin_name_list();
    ASSERT_GE(list.size(), 150);
    NameStock stock(list, text::RealTextFinder({.others = {"Underworld", "Leftfield", "Bicep", "DJ Koze"}}));
    const QStringList names = stock.rest_of_list();
    EXPECT_LT(names.size(), list.size());
    for (const QString& name : names)
        for (const char* word : {"underworld ", "leftfield ", "bicep ", "dj koze "})
            EXPECT_FALSE((name.toLower() + " ").contains(word)) << name.toStdString();
    EXPECT_TRUE(names.contains("Leftfielder - Open Up The Garage"));  // a longer word is another word
}

// The list beside the program serves when it can; else the copy compiled in, so the names
// never run out.
TEST(NameStock, TheCompiledInListWhenTheFileBesideIsUnusable) {
    QFile compiled(":/mockup-fake-names.txt");
    ASSERT_TRUE(compiled.open(QIODevice::ReadOnly));
    const QStringList builtin = text::non_blank_lines(QString::fromUtf8(compiled.readAll()));
    ASSERT_GE(builtin.size(), 150);
    EXPECT_EQ(builtin.first(), "Daft Pank - One More Tim");

    QTemporaryDir dir;
    const QString own = dir.filePath("own.txt"), latin1 = dir.filePath("latin1.txt"), empty = dir.filePath("empty.txt");
    testsupport::write_file(own, "Own - Name\n\nOther - Name\n");
    testsupport::write_file(latin1, "Caf\xE9 - Del Mar\n");
    testsupport::write_file(empty, " \n");
    EXPECT_EQ(builtin_name_list(own), (QStringList{"Own - Name", "Other - Name"}));
    for (const QString& unusable : {dir.filePath("missing.txt"), latin1, empty, dir.path()})
        EXPECT_EQ(builtin_name_list(unusable), builtin) << unusable.toStdString();
}
