// Name remixers: properties and the fixed order of draws, checked by replaying
// the draws on a reseeded source, plus a robustness table for every name operation.
#include "core/names/remixers.h"
#include "core/names/sanitize.h"
#include "core/names/swap_names.h"
#include "core/support/random_source.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

#include <QMap>
#include <algorithm>
#include <functional>

using namespace quillory;

namespace {

// Checks shuffle_mix, word_scramble_track and apply_chaos, which all draw from the one shared
// random source. Some tests run many seeds, take the results apart with the helpers here and check
// what must hold for each. Others reseed and repeat the draws by hand, so one draw added, dropped
// or moved in the remixers changes the names and fails them. The last test feeds awkward texts to
// the clean-up, the swap rules and the remixers.
QString u8(const char* s) { return QString::fromUtf8(s); }

// True when `work` leaves the random source where it found it.
bool makes_no_draw(const std::function<void()>& work) {
    // After the same seed, the next number is the same only if nothing was drawn in between. The
    // range of 2^60 makes a chance match very unlikely. The work must not reseed the source
    // itself, or the comparison means nothing.
    rnd::reseed(99);
    work();
    const long long after_work = rnd::integer(0, 1LL << 60);
    rnd::reseed(99);
    return after_work == rnd::integer(0, 1LL << 60);
}

struct Parsed {
    QString artist, title, tag;  // artist empty for a bare title; tag empty when none
};

// Takes the tag off first, then cuts at the first " - ". Only a listed tag with a space before it
// counts, so other bracketed words stay in the title.
Parsed parse(QString name) {
    Parsed p;
    for (const QString& tag : FAKE_VERSION_TAGS) {
        if (name.endsWith(QLatin1Char(' ') + tag)) {
            p.tag = tag;
            name.chop(tag.size() + 1);
            break;
        }
    }
    // For "Alpha - One" the cut is 5, and the title starts at 5 + 3 = 8. Without a separator
    // indexOf gives -1 and the whole name is the title.
    const qsizetype cut = name.indexOf(QLatin1String(" - "));
    p.artist = cut < 0 ? QString() : name.left(cut);
    p.title = cut < 0 ? name : name.mid(cut + 3);
    return p;
}

// Works on its own copy. Sorting both sides compares lists without regard to order while repeated
// entries still count.
QStringList sorted(QStringList l) {
    l.sort();
    return l;
}

QStringList split_words(const QString& s) { return s.split(QLatin1Char(' '), Qt::SkipEmptyParts); }

}  // namespace

// word_scramble_track cleans its result after adding the tag, so a tag that the clean-up altered
// would be lost or damaged there.
TEST(FakeVersionTags, SurviveTheCleanUp) {
    EXPECT_EQ(FAKE_VERSION_TAGS.size(), 16);
    for (const QString& tag : FAKE_VERSION_TAGS) {
        const QString name = "Artist - Title " + tag;
        EXPECT_EQ(sanitize_track_name(name), name);
    }
}

TEST(ShuffleMix, EmptyAndSingleNames) {
    // The filler entry proves that the empty result was assigned and is not just the starting
    // value.
    QStringList out{"not yet"};
    EXPECT_TRUE(makes_no_draw([&] { out = shuffle_mix({}); }));
    EXPECT_TRUE(out.isEmpty());

    // One name has nothing to be swapped with, but it may still get a tag; parse takes that off,
    // so the same text is expected for each seed.
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        rnd::reseed(seed);
        // The leading number and the edition remark go, &amp; becomes "and", the &quot; marks
        // vanish and &#39; becomes an apostrophe.
        const QStringList one = shuffle_mix({"01 Rock &amp; Roll &quot;Band&quot; - It&#39;s On (Radio Edit)"});
        ASSERT_EQ(one.size(), 1);
        const Parsed p = parse(one.front());
        EXPECT_EQ(p.artist + " - " + p.title, "Rock and Roll Band - It's On");
    }
}

TEST(ShuffleMix, DealsArtistsAndTitlesOutAgain) {
    // "Bare Title" has no separator, so it brings an empty artist into the deal, and whichever
    // title meets that artist comes out bare.
    const QStringList tracks = {"Alpha - One", "  Beta  -  Two  ", "Gamma &amp; Co - Three",
                                "Bare Title", "Delta - Four", "Epsilon - Five"};
    const QStringList artists = sorted({"Alpha", "Beta", "Gamma and Co", "", "Delta", "Epsilon"});
    const QStringList titles = sorted({"One", "Two", "Three", "Bare Title", "Four", "Five"});
    int tagged = 0, bare = 0;
    const int seeds = 200;
    for (int seed = 0; seed < seeds; ++seed) {
        rnd::reseed(seed);
        const QStringList out = shuffle_mix(tracks);
        ASSERT_EQ(out.size(), tracks.size());
        QStringList got_artists, got_titles;
        for (const QString& name : out) {
            const Parsed p = parse(name);
            got_artists << p.artist;
            got_titles << p.title;
            tagged += !p.tag.isEmpty();
            bare += p.artist.isEmpty();
        }
        EXPECT_EQ(sorted(got_artists), artists);
        EXPECT_EQ(sorted(got_titles), titles);
    }
    EXPECT_EQ(bare, seeds);  // exactly one empty artist each time: a bare title
    // About 35 in 100 names get a tag (1200 draws, five standard deviations either way).
    EXPECT_GT(tagged, 340);
    // 1200 draws at 0.35 give 420 on average with a deviation of about 16.5, hence 420 ± 80. The
    // seeds are fixed, so the count does not vary between runs.
    EXPECT_LT(tagged, 500);
}

TEST(ShuffleMix, DrawsInTheFixedOrder) {
    const QStringList tracks = {"A1 - T1", "A2 - T2", "Bare", "A4 - T4", "A5 - T5"};
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        rnd::reseed(seed);
        const QStringList out = shuffle_mix(tracks);

        // Replay: artist shuffle, title shuffle, then per position a probability and maybe a tag.
        rnd::reseed(seed);
        // Written in track order with "" for the bare name: the shuffles give the same result only
        // when they start from the same order.
        QStringList artists = {"A1", "A2", "", "A4", "A5"}, titles = {"T1", "T2", "Bare", "T4", "T5"};
        rnd::shuffle(artists);
        rnd::shuffle(titles);
        for (qsizetype i = 0; i < tracks.size(); ++i) {
            QString expected = artists[i].isEmpty() ? titles[i] : artists[i] + " - " + titles[i];
            // The probability is drawn at each position, the tag only when it is below 0.35, so a
            // tagged name moves the source one step further for the names after it.
            if (rnd::unit() < 0.35) expected += " " + rnd::pick(FAKE_VERSION_TAGS);
            EXPECT_EQ(out[i], expected) << "seed " << seed << " position " << i;
        }
    }
}

TEST(WordScramble, ShortNamesComeBackOnlyCleaned) {
    // Words of one character do not count, and with fewer than two others there is nothing to
    // scramble: "X - Y - Z Word" has only "Word". The Fraktur letter takes two UTF-16 units, so
    // counting by QString::size would wrongly make its row a name of two words.
    const std::pair<const char*, const char*> cases[] = {
        {"A - B", "A - B"},
        {"Solo", "Solo"},
        {"X - Y - Z Word", "X - Y - Z Word"},
        {"1 - Solo (Radio Edit)", "Solo"},
        // Word lengths count code points: a Fraktur letter or an emoji is one character.
        {"\xf0\x9d\x94\x98 - Solo", "\xf0\x9d\x94\x98 - Solo"},
        {"\xf0\x9f\x98\x80 Word", "\xf0\x9f\x98\x80 Word"},
        {"", ""},
        {" - ", ""},
    };
    for (const auto& [in, out] : cases) {
        QString got;
        EXPECT_TRUE(makes_no_draw([&] { got = word_scramble_track(u8(in)); })) << in;
        EXPECT_EQ(got, u8(out)) << in;
    }
}

TEST(WordScramble, CutsTheShuffledWordsIntoTwoSides) {
    struct Case {
        const char* name;
        QStringList words;
    };
    // The expected words are those left after the clean-up, without one-character words such as
    // the "x" in the last row. None is a number, so the clean-up of the result has no leading
    // number to cut.
    const Case cases[] = {
        {"Queen - Bohemian Rhapsody (Remastered 2011)", {"Queen", "Bohemian", "Rhapsody"}},
        {"Two Words", {"Two", "Words"}},
        {"Artist - Title [Version Demo]", {"Artist", "Title", "[Version", "Demo]"}},
        // The credit goes before the remarks: "(Live)" is part of it and "B)" is left over.
        {"Song (feat. A (Live) B) Word", {"Song", "B)", "Word"}},
        {"\xf0\x9d\x94\x98\xf0\x9d\x94\xab - \xf0\x9f\x98\x80\xf0\x9f\x98\x80 x Tune",
         {u8("\xf0\x9d\x94\x98\xf0\x9d\x94\xab"), u8("\xf0\x9f\x98\x80\xf0\x9f\x98\x80"), "Tune"}},
    };
    for (const Case& c : cases) {
        QMap<qsizetype, int> cuts;
        int tagged = 0;
        const int seeds = 400;
        for (int seed = 0; seed < seeds; ++seed) {
            rnd::reseed(seed);
            // A tag's own words may stand at the end of the title, so tell a tag by the word count.
            const QString out = word_scramble_track(u8(c.name));
            const qsizetype cut = out.indexOf(" - ");
            // Fails both for a missing separator (-1) and for an empty artist side (0).
            ASSERT_GT(cut, 0) << c.name;
            const QStringList artist_words = split_words(out.left(cut));
            QStringList words = artist_words + split_words(out.mid(cut + 3));
            if (words.size() > c.words.size()) {
                // The tag comes last, so the surplus words are the tag: five words out of three
                // leave the last two, joined again.
                const QString tag = words.mid(c.words.size()).join(' ');
                EXPECT_TRUE(FAKE_VERSION_TAGS.contains(tag)) << out.toStdString();
                words = words.mid(0, c.words.size());
                ++tagged;
            }
            // The title side keeps at least one of the name's own words; a tag alone does not make
            // a title.
            ASSERT_LT(artist_words.size(), c.words.size()) << out.toStdString();
            EXPECT_EQ(sorted(words), sorted(c.words)) << out.toStdString();
            ++cuts[artist_words.size()];
        }
        EXPECT_EQ(cuts.size(), c.words.size() - 1) << c.name;  // every k in 1..n-1 occurs
        // With the smallest cut at 1, each cut below n and n - 1 different cuts, the cuts are
        // exactly 1 to n - 1.
        EXPECT_EQ(cuts.firstKey(), 1);
        EXPECT_GT(tagged, 70) << c.name;  // about one in four of 400
        EXPECT_LT(tagged, 130) << c.name;
    }
}

TEST(WordScramble, DrawsInTheFixedOrderAndCleansTheResult) {
    const QString name = "Pulp - Disco 2000";
    int number_cut = 0;
    for (std::uint64_t seed = 0; seed < 60; ++seed) {
        rnd::reseed(seed);
        const QString out = word_scramble_track(name);

        // Replay: shuffle, cut k, probability, maybe a tag.
        rnd::reseed(seed);
        QStringList words = {"Pulp", "Disco", "2000"};
        rnd::shuffle(words);
        // Both ends are included, so three words give k = 1 or 2 and neither side is empty.
        const auto k = rnd::integer(1, words.size() - 1);
        QString expected = words.mid(0, k).join(' ') + " - " + words.mid(k).join(' ');
        if (rnd::unit() < 0.25) expected += " " + rnd::pick(FAKE_VERSION_TAGS);
        // Counts the seeds that put the number first. "2000 - Pulp Disco" is cleaned to "Pulp
        // Disco", so such a result can even lose its separator.
        number_cut += expected.startsWith("2000");
        EXPECT_EQ(out, sanitize_track_name(expected)) << "seed " << seed;
    }
    // Some scrambles start with the number, which the clean-up cuts.
    EXPECT_GT(number_cut, 0);
}

TEST(ApplyChaos, RunsTheBoostersInOrderOnACopy) {
    const QStringList names = {"Alpha - One Two", "Beta - Three", "Gamma Delta - Four"};
    EXPECT_TRUE(makes_no_draw([&] { EXPECT_EQ(apply_chaos(names, false, false), names); }));

    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        // The three calls share one run of draws, so the replay below must make its calls in the
        // same order.
        rnd::reseed(seed);
        const QStringList crossed = apply_chaos(names, true, false);
        const QStringList scrambled = apply_chaos(names, false, true);
        const QStringList both = apply_chaos(names, true, true);

        rnd::reseed(seed);
        EXPECT_EQ(crossed, shuffle_mix(names));
        QStringList expected_scrambled;
        for (const QString& n : names) expected_scrambled << word_scramble_track(n);
        EXPECT_EQ(scrambled, expected_scrambled);
        QStringList expected_both;
        // shuffle_mix runs once, before the loop body, so its draws all come before those of the
        // first scramble.
        for (const QString& n : shuffle_mix(names)) expected_both << word_scramble_track(n);
        EXPECT_EQ(both, expected_both);
    }
}

TEST(NameOperations, AcceptEveryText) {
    // The first character is U+0000, so the texts below are built with an explicit length.
    const QChar controls[] = {QChar(0), QChar(1), QChar(0x1b), QChar(0x7f), QChar(0x9f)};
    // Positions matter: the lone surrogate must stay last, because the valid texts are taken as
    // all but the last, and the checks at the end use entries 11 and 13.
    const QStringList texts = {
        "",
        " ",
        " - ",
        " ._-_ - _-. ",
        "\t\n\r",
        "(",
        "]",
        "Song (feat. X",
        "Song [Radio Edit",
        "((]] - )(",
        QString(controls, 5) + " - " + QString(controls, 5) + "Song",
        u8("\xf0\x9d\x94\x98\xf0\x9d\x94\xab\xf0\x9d\x94\xa6 - \xf0\x9f\x98\x80 Song (feat. \xf0\x9d\x94\x9b) \xf0\x9f\x8e\xb5"),
        u8("\xf0\x9f\x98\x80"),
        u8("\xf0\x90\x90\xa8\xf0\x90\x90\xa8 \xf0\x90\x90\xa8 - \xf0\x90\x90\x80\xf0\x90\x90\x80"),
        QString(QChar(0xD800)) + "lone - surrogate (Live)",
    };
    // Shared by all seeds, so its one listed name is soon gone and later untouched texts get names
    // the stock makes up.
    NameStock stock({"Pool - Name"}, {});
    for (int seed = 0; seed < 5; ++seed) {
        rnd::reseed(seed);
        for (const QString& t : texts) {
            // For the lone surrogate the output's encoding is not checked, as the input was
            // already invalid.
            const bool valid = QStringView(t).isValidUtf16();
            const QString clean = sanitize_track_name(t);
            EXPECT_EQ(clean, clean.trimmed());
            EXPECT_FALSE(clean.contains("--") || clean.contains("  ")) << t.toStdString();
            for (const QString& out : {clean, auto_fake_name(t, stock),
                                       word_scramble_track(t)}) {
                if (valid) { EXPECT_TRUE(QStringView(out).isValidUtf16()) << t.toStdString(); }
            }
        }
        const QStringList valid_texts = texts.mid(0, texts.size() - 1);  // all but the lone surrogate
        for (const QStringList& out : {shuffle_mix(valid_texts), apply_chaos(valid_texts, true, true),
                                       apply_chaos(valid_texts, false, true)}) {
            // A text that cleans to nothing still keeps its place, so the result can be matched to
            // the tracks by position.
            ASSERT_EQ(out.size(), valid_texts.size());
            for (const QString& name : out) EXPECT_TRUE(QStringView(name).isValidUtf16());
        }
        EXPECT_EQ(shuffle_mix(texts).size(), texts.size());
    }
    // Characters outside the Basic Multilingual Plane pass through the clean-up whole.
    EXPECT_EQ(sanitize_track_name(texts[11]), u8("\xf0\x9d\x94\x98\xf0\x9d\x94\xab\xf0\x9d\x94\xa6 - \xf0\x9f\x98\x80 Song \xf0\x9f\x8e\xb5"));
    // "Tipsy" makes a title row apply; without it the name would be replaced by one from the
    // stock. Title-casing then raises the first Deseret letter of each word and lowers the rest.
    EXPECT_EQ(auto_fake_name(texts[13] + " - Tipsy", stock), u8("\xf0\x90\x90\x80\xf0\x90\x90\xa8 \xf0\x90\x90\x80 - \xf0\x90\x90\x80\xf0\x90\x90\xa8 - Sober"));
}
