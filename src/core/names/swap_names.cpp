/*
 * Makes a parody by looking for known artists in the artist half of a name and known titles in the
 * title half. One swapped half is enough, and the other then stays as it was: "Oasis - Wonderwall"
 * becomes "Mirage - Wonderwall". Only when neither half matches does the name come from the stock.
 * A parody is not entered in the stock, so equal inputs give equal parodies.
 */
#include "core/names/swap_names.h"

#include "core/names/sanitize.h"
#include "core/text/artist_title.h"
#include "core/text/title_case.h"

using namespace Qt::StringLiterals;

namespace quillory {

// Rows are tried from the top and match inside longer words too: "Cakewalk" would become
// "Piewalk". A new row whose real text contains that of another must stand above it to be reached.
const SwapTable ARTIST_SWAPS = {
    {u"Queen"_s, u"Kings"_s},
    {u"The Killers"_s, u"The Survivors"_s},
    {u"Metallica"_s, u"Plastica"_s},
    {u"AC/DC"_s, u"DC/AC"_s},
    {u"Blur"_s, u"Clear"_s},
    {u"Pulp"_s, u"Juice"_s},
    {u"Cake"_s, u"Pie"_s},
    {u"Jet"_s, u"Propeller"_s},
    {u"Radiohead"_s, u"Radiobody"_s},
    {u"Coldplay"_s, u"Warmplay"_s},
    {u"Oasis"_s, u"Mirage"_s},
    {u"Billy Summers"_s, u"Billy Winters"_s},
    {u"Blondie"_s, u"Brunettie"_s},
    {u"The Doors"_s, u"The Windows"_s},
    {u"The Strokes"_s, u"The Pokes"_s},
    {u"Rosie Gold"_s, u"Rosie Tinfoil"_s},
    {u"Two Door Cinema Club"_s, u"Three Window Bowling Club"_s},
    {u"Empire Of The Sun"_s, u"Colony Of The Moon"_s},
    {u"The Cardigans"_s, u"The Jumpers"_s},
    {u"Frankie Stone"_s, u"Frankie Pebble"_s},
    {u"Lola Sunshine"_s, u"Lola Drizzle"_s},
    {u"Danny Diamond"_s, u"Danny Zirconia"_s},
    {u"Marty Sparks"_s, u"Marty Fizzles"_s},
    {u"Revivalists"_s, u"Survivalists"_s},
    {u"Pointer Sisters"_s, u"Pointer Brothers"_s},
    {u"Nina Fortune"_s, u"Nina Misfortune"_s},
    {u"Ricky Thunder"_s, u"Ricky Whisper"_s},
    {u"Parni Valjak"_s, u"Parni Vagon"_s},
    {u"PSIHOMODO POP"_s, u"PSIHOMODO STOP"_s},
};

const SwapTable TITLE_SWAPS = {
    {u"Bohemian Rhapsody"_s, u"Bohemian Tragedy"_s},
    {u"Somebody Told Me"_s, u"Nobody Told Me"_s},
    {u"Family Affair"_s, u"Family Disaster"_s},
    {u"Pink Skies"_s, u"Grey Skies"_s},
    {u"Tipsy"_s, u"Sober"_s},
    {u"The Cave"_s, u"The Shed"_s},
    {u"Dakota"_s, u"Montana"_s},
    {u"What You Know"_s, u"What You Forgot"_s},
    {u"We Are the People"_s, u"We Are the Furniture"_s},
    {u"The Good Life"_s, u"The Mediocre Life"_s},
    {u"Disco 2000"_s, u"Disco 1987"_s},
    {u"Just The Way You Are"_s, u"Just The Way You Were"_s},
    {u"Girls and Boys"_s, u"Girls and Girls"_s},
    {u"Young Folks"_s, u"Old Folks"_s},
    {u"I Will Survive"_s, u"I Will Thrive"_s},
    {u"Take Me Out"_s, u"Take Me In"_s},
    {u"My Favourite Game"_s, u"My Least Favourite Game"_s},
    {u"Are You Gonna Be My Girl"_s, u"Are You Gonna Be My Accountant"_s},
    {u"Whiskey In The Jar"_s, u"Mineral Water In The Jar"_s},
    {u"Fortunate Son"_s, u"Unfortunate Son"_s},
    {u"It's Raining Men"_s, u"It Is Slightly Damp Outside"_s},
    {u"I'm So Excited"_s, u"I Am Mildly Interested"_s},
    {u"Gloria"_s, u"Goran"_s},
    {u"Wish I Knew You"_s, u"Wish I Forgot You"_s},
    {u"Frida"_s, u"Franka"_s},
};

namespace {

// Entry i belongs to row i of the table; swap() relies on this shared index.
QStringList lowered_reals(const SwapTable& table) {
    QStringList reals;
    for (const auto& row : table) reals << text::lower_case(row.first);
    return reals;
}

// Lower-cased once: every name is compared with every row.
const QStringList ARTIST_REALS = lowered_reals(ARTIST_SWAPS);
// Must stay below the tables: objects at namespace scope in one source file are initialised in the
// order they are defined, and this one reads its table.
const QStringList TITLE_REALS = lowered_reals(TITLE_SWAPS);

// The first row whose real text occurs in `part` (ignoring case) rewrites every
// occurrence of it in the lower-cased part; without a match the part stays as it was.
QString swap(const QString& part, const SwapTable& table, const QStringList& reals) {
    const QString lowered = text::lower_case(part);
    for (qsizetype i = 0; i < reals.size(); ++i) {
        // The fake text keeps its capitals while the rest stays lower-cased: "The Killers Live"
        // gives "The Survivors live".
        if (lowered.contains(reals[i])) return QString(lowered).replace(reals[i], table[i].second);
    }
    return part;
}

}  // namespace

QString auto_fake_name(const QString& name, NameStock& stock) {
    const QString clean = unescape_name(name);
    const auto parts = text::split_artist_title(clean);
    // Without a separator the whole name counts as the artist, so only the artist table is
    // searched.
    const QString artist = parts ? parts->artist : clean;
    const QString title = parts ? parts->title : QString();

    const QString new_artist = swap(artist, ARTIST_SWAPS, ARTIST_REALS);
    const QString new_title = title.isEmpty() ? title : swap(title, TITLE_SWAPS, TITLE_REALS);

    // A name no row touches is the real one: it must not be shown, not even with a mark.
    if (new_artist == artist && new_title == title) return stock.next();

    // An empty title drops the separator as well, so "Queen - " gives "Kings" with nothing
    // dangling.
    const QString joined = title.isEmpty() ? new_artist : new_artist + text::ARTIST_TITLE_SEPARATOR + new_title;
    // Lower-casing in swap() can turn "&AMP;" into "&amp;", which the first, case-sensitive
    // unescaping passed over; hence the second one.
    return text::title_case(unescape_name(joined));
}

}  // namespace quillory
