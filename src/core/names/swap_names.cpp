#include "core/names/swap_names.h"

#include "core/names/sanitize.h"
#include "core/text/artist_title.h"
#include "core/text/title_case.h"

namespace quillory {

const SwapTable ARTIST_SWAPS = {
    {"Queen", "Kings"},
    {"The Killers", "The Survivors"},
    {"Metallica", "Plastica"},
    {"AC/DC", "DC/AC"},
    {"Blur", "Clear"},
    {"Pulp", "Juice"},
    {"Cake", "Pie"},
    {"Jet", "Propeller"},
    {"Radiohead", "Radiobody"},
    {"Coldplay", "Warmplay"},
    {"Oasis", "Mirage"},
    {"Billy Summers", "Billy Winters"},
    {"Blondie", "Brunettie"},
    {"The Doors", "The Windows"},
    {"The Strokes", "The Pokes"},
    {"Rosie Gold", "Rosie Tinfoil"},
    {"Two Door Cinema Club", "Three Window Bowling Club"},
    {"Empire Of The Sun", "Colony Of The Moon"},
    {"The Cardigans", "The Jumpers"},
    {"Frankie Stone", "Frankie Pebble"},
    {"Lola Sunshine", "Lola Drizzle"},
    {"Danny Diamond", "Danny Zirconia"},
    {"Marty Sparks", "Marty Fizzles"},
    {"Revivalists", "Survivalists"},
    {"Pointer Sisters", "Pointer Brothers"},
    {"Nina Fortune", "Nina Misfortune"},
    {"Ricky Thunder", "Ricky Whisper"},
    {"Parni Valjak", "Parni Vagon"},
    {"PSIHOMODO POP", "PSIHOMODO STOP"},
};

const SwapTable TITLE_SWAPS = {
    {"Bohemian Rhapsody", "Bohemian Tragedy"},
    {"Somebody Told Me", "Nobody Told Me"},
    {"Family Affair", "Family Disaster"},
    {"Pink Skies", "Grey Skies"},
    {"Tipsy", "Sober"},
    {"The Cave", "The Shed"},
    {"Dakota", "Montana"},
    {"What You Know", "What You Forgot"},
    {"We Are the People", "We Are the Furniture"},
    {"The Good Life", "The Mediocre Life"},
    {"Disco 2000", "Disco 1987"},
    {"Just The Way You Are", "Just The Way You Were"},
    {"Girls and Boys", "Girls and Girls"},
    {"Young Folks", "Old Folks"},
    {"I Will Survive", "I Will Thrive"},
    {"Take Me Out", "Take Me In"},
    {"My Favourite Game", "My Least Favourite Game"},
    {"Are You Gonna Be My Girl", "Are You Gonna Be My Accountant"},
    {"Whiskey In The Jar", "Mineral Water In The Jar"},
    {"Fortunate Son", "Unfortunate Son"},
    {"It's Raining Men", "It Is Slightly Damp Outside"},
    {"I'm So Excited", "I Am Mildly Interested"},
    {"Gloria", "Goran"},
    {"Wish I Knew You", "Wish I Forgot You"},
    {"Frida", "Franka"},
};

namespace {

QStringList lowered_reals(const SwapTable& table) {
    QStringList reals;
    for (const auto& row : table) reals << text::lower_case(row.first);
    return reals;
}

// Lower-cased once: every name is compared with every row.
const QStringList ARTIST_REALS = lowered_reals(ARTIST_SWAPS);
const QStringList TITLE_REALS = lowered_reals(TITLE_SWAPS);

// The first row whose real text occurs in `part` (ignoring case) rewrites every
// occurrence of it in the lower-cased part; without a match the part stays as it was.
QString swap(const QString& part, const SwapTable& table, const QStringList& reals) {
    const QString lowered = text::lower_case(part);
    for (qsizetype i = 0; i < reals.size(); ++i) {
        if (lowered.contains(reals[i])) return QString(lowered).replace(reals[i], table[i].second);
    }
    return part;
}

}  // namespace

QString auto_fake_name(const QString& name, const QStringList* fallback_pool, QSet<QString>* used) {
    const QString clean = unescape_name(name);
    const auto parts = text::split_artist_title(clean);
    const QString artist = parts ? parts->artist : clean;
    const QString title = parts ? parts->title : QString();

    const QString new_artist = swap(artist, ARTIST_SWAPS, ARTIST_REALS);
    const QString new_title = title.isEmpty() ? title : swap(title, TITLE_SWAPS, TITLE_REALS);

    if (new_artist == artist && new_title == title) {
        if (fallback_pool && used) {
            for (const QString& entry : *fallback_pool) {
                if (used->contains(entry)) continue;
                used->insert(entry);
                return entry;
            }
        }
        return name + QStringLiteral(" (alt)");
    }

    const QString joined = title.isEmpty() ? new_artist : new_artist + text::ARTIST_TITLE_SEPARATOR + new_title;
    return text::title_case(unescape_name(joined));
}

}  // namespace quillory
