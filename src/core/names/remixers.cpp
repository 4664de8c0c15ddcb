#include "core/names/remixers.h"

#include "core/names/random_source.h"
#include "core/names/sanitize.h"
#include "core/text/text.h"

namespace quillory {

const QStringList FAKE_VERSION_TAGS = {
    "[Version Demo]",     "[Version Original]", "[Version Acoustic]",       "[Version Club]",
    "[Version Radio]",    "[Version Extended]", "[Version Unplugged]",      "[Version Remix]",
    "[Version Live]",     "[Version Alternate]", "[Version Director's Cut]", "[Version Rough]",
    "[Version Final]",    "[Version Beta]",     "[Version Rehearsal]",      "[Version Deluxe]",
};

namespace {

const QString SEPARATOR = QStringLiteral(" - ");

// Draws a probability and, only when it falls below `chance`, a tag.
QString maybe_tag(double chance) {
    if (rnd::unit() < chance) return QLatin1Char(' ') + rnd::pick(FAKE_VERSION_TAGS);
    return {};
}

QStringList words_of(const QString& s) {
    QStringList words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= s.size(); ++i) {
        // White space is all in the Basic Multilingual Plane, so UTF-16 units will do here.
        const bool space = i == s.size() || s.at(i).isSpace();
        if (space && start >= 0) {
            words.append(s.mid(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return words;
}

}  // namespace

QStringList shuffle_mix(const QStringList& tracks) {
    QStringList artists, titles;
    artists.reserve(tracks.size());
    titles.reserve(tracks.size());
    for (const QString& track : tracks) {
        const QString clean = unescape_name(track);
        const qsizetype cut = clean.indexOf(SEPARATOR);
        artists.append(cut < 0 ? QString() : clean.left(cut).trimmed());
        titles.append(cut < 0 ? clean.trimmed() : clean.mid(cut + SEPARATOR.size()).trimmed());
    }
    rnd::shuffle(artists);
    rnd::shuffle(titles);

    QStringList mixed;
    mixed.reserve(tracks.size());
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        QString name = artists.at(i).isEmpty() ? titles.at(i) : artists.at(i) + SEPARATOR + titles.at(i);
        name += maybe_tag(0.35);
        mixed.append(sanitize_track_name(name));
    }
    return mixed;
}

QString word_scramble_track(const QString& name) {
    const QString bare = QString(name).remove(FEAT_PATTERN).remove(BLOAT_PATTERNS).trimmed();
    // Splitting at the first " - " first changes nothing: the separator stands between
    // spaces, so no word spans it, and its hyphen is dropped as a one-character word.
    QStringList words = words_of(bare);
    words.removeIf([](const QString& w) { return text::length(w) < 2; });
    if (words.size() < 2) return sanitize_track_name(name);

    rnd::shuffle(words);
    const auto k = static_cast<qsizetype>(rnd::integer(1, words.size() - 1));
    QString scrambled = words.mid(0, k).join(QLatin1Char(' ')) + SEPARATOR + words.mid(k).join(QLatin1Char(' '));
    scrambled += maybe_tag(0.25);
    return sanitize_track_name(scrambled);
}

QStringList apply_chaos(const QStringList& fake_names, bool post_cross, bool post_scramble) {
    QStringList names = post_cross ? shuffle_mix(fake_names) : fake_names;
    if (post_scramble) {
        for (QString& n : names) n = word_scramble_track(n);
    }
    return names;
}

}  // namespace quillory
