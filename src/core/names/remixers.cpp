/*
 * Builds fake names from the given ones, either by dealing artists and titles out again across the
 * list or by cutting one name's shuffled words anew. Both ways may add a version tag and pass
 * their result through sanitize_track_name. The draws are random, so a name can come out as it
 * went in; the dispatcher's last pass replaces those that match a real name.
 */
#include "core/names/remixers.h"

#include "core/names/sanitize.h"
#include "core/support/random_source.h"
#include "core/text/artist_title.h"
#include "core/text/text.h"

using namespace Qt::StringLiterals;

namespace quillory {

const QStringList FAKE_VERSION_TAGS = {
    u"[Version Demo]"_s,     u"[Version Original]"_s, u"[Version Acoustic]"_s,       u"[Version Club]"_s,
    u"[Version Radio]"_s,    u"[Version Extended]"_s, u"[Version Unplugged]"_s,      u"[Version Remix]"_s,
    u"[Version Live]"_s,     u"[Version Alternate]"_s, u"[Version Director's Cut]"_s, u"[Version Rough]"_s,
    u"[Version Final]"_s,    u"[Version Beta]"_s,     u"[Version Rehearsal]"_s,      u"[Version Deluxe]"_s,
};

namespace {

// Draws a probability and, only when it falls below `chance`, a tag.
QString maybe_tag(double chance) {
    if (rnd::unit() < chance) return QLatin1Char(' ') + rnd::pick(FAKE_VERSION_TAGS);
    return {};
}

}  // namespace

QStringList shuffle_mix(const QStringList& tracks) {
    QStringList artists, titles;
    artists.reserve(tracks.size());
    titles.reserve(tracks.size());
    for (const QString& track : tracks) {
        const QString clean = unescape_name(track);
        const auto parts = text::split_artist_title(clean);
        // A name without a separator leaves an empty artist as a placeholder, so both lists stay
        // as long as tracks. "A - B" and "C" can come out as "A - C" and "B".
        artists.append(parts ? parts->artist.trimmed() : QString());
        titles.append(parts ? parts->title.trimmed() : clean.trimmed());
    }
    rnd::shuffle(artists);
    rnd::shuffle(titles);

    QStringList mixed;
    mixed.reserve(tracks.size());
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        QString name = artists.at(i).isEmpty() ? titles.at(i) : artists.at(i) + text::ARTIST_TITLE_SEPARATOR + titles.at(i);
        name += maybe_tag(0.35);
        mixed.append(sanitize_track_name(name));
    }
    return mixed;
}

QString word_scramble_track(const QString& name) {
    const QString bare = QString(name).remove(feat_pattern()).remove(bloat_patterns()).trimmed();
    // Splitting at the first " - " first changes nothing: the separator stands between
    // spaces, so no word spans it, and its hyphen is dropped as a one-character word.
    QStringList words = text::words(bare);
    words.removeIf([](const QString& w) { return text::length(w) < 2; });
    // One word cannot fill both sides of a separator, so such a name is not scrambled and gets no
    // tag.
    if (words.size() < 2) return sanitize_track_name(name);

    rnd::shuffle(words);
    // The cut leaves at least one word on each side: of 4 words, k = 1 puts 1 before the separator
    // and 3 after.
    const auto k = static_cast<qsizetype>(rnd::integer(1, words.size() - 1));
    QString scrambled = words.mid(0, k).join(QLatin1Char(' ')) + text::ARTIST_TITLE_SEPARATOR + words.mid(k).join(QLatin1Char(' '));
    scrambled += maybe_tag(0.25);
    return sanitize_track_name(scrambled);
}

QStringList apply_chaos(const QStringList& fake_names, bool cross, bool scramble) {
    // With neither booster the list comes back unchanged.
    QStringList names = cross ? shuffle_mix(fake_names) : fake_names;
    if (scramble) {
        for (QString& n : names) n = word_scramble_track(n);
    }
    return names;
}

}  // namespace quillory
