// The look-up of real texts over any lines: the first lines are the set's real texts of every
// kind (credits, titles, others), every line is a shown text. Both directions are held against
// a naive search over the folded texts: whatever is found stands in the shown text as whole
// words, and every real text that the finder looks for at all (a finder holding it alone finds
// it whole in itself) is found wherever its folded form stands as whole words. The yes-or-no answer
// agrees with the list, and folding a folded text changes nothing.
#include "core/text/real_text_finder.h"

#include <cstdint>
#include <cstdlib>

using namespace quillory;

namespace {

// ' ' + folded + ' ', so that a whole-word search is a plain substring search.
QString padded(const QString& folded) { return QLatin1Char(' ') + folded + QLatin1Char(' '); }

bool holds_whole_words(const QString& padded_shown, const QString& folded_real) {
    return !folded_real.isEmpty() && padded_shown.contains(padded(folded_real));
}

// Too short or without a letter: never looked for, whatever else the rules say.
bool too_plain(const QString& folded) {
    qsizetype letters = 0;
    bool letter = false;
    for (const char32_t cp : folded.toUcs4()) {
        if (cp == U' ') continue;
        ++letters;
        letter = letter || QChar::isLetter(cp);
    }
    return letters < 3 || !letter;
}

// The only texts left out for being generic are plain words of a few ASCII letters.
bool could_be_generic(const QString& folded) {
    for (const QChar c : folded)
        if (c != u' ' && (c < u'a' || c > u'z')) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = text.split(QLatin1Char('\n'));
    // A text too long for the automaton is looked for directly and named by its beginning, so
    // the whole-word promises below are the automaton's: its texts only.
    QStringList real;
    for (const QString& line : lines.mid(0, 8))
        if (text::folded_words(line).size() <= text::LONGEST_IN_AUTOMATON) real.append(line);
    const text::RealTextFinder finder({.credits = real, .titles = real, .others = real});

    // The real texts looked for, by their folded form, as a finder of one text decides.
    QStringList looked_for;
    for (const QString& r : real) {
        const QString folded = text::folded_words(r);
        // Whole: a credit's artists are looked for too, and "unknown/artist" finds "artist" only.
        bool alone = false;
        for (const QString& t : text::RealTextFinder({.credits = {r}}).found_in(r))
            alone = alone || text::folded_words(t) == folded;
        if (alone && too_plain(folded)) std::abort();
        if (!alone && !too_plain(folded) && !could_be_generic(folded)) std::abort();
        if (alone) looked_for.append(folded);
    }

    for (const QString& shown : lines) {
        const QString folded = text::folded_words(shown);
        if (text::folded_words(folded) != folded) std::abort();
        const QStringList found = finder.found_in(shown);
        if (finder.shows_real_text(shown) != !found.isEmpty()) std::abort();
        const QString padded_shown = padded(folded);
        QStringList found_folded;
        for (const QString& t : found) {
            found_folded.append(text::folded_words(t));
            if (!holds_whole_words(padded_shown, found_folded.back())) std::abort();
        }
        for (const QString& r : looked_for)
            if (holds_whole_words(padded_shown, r) && !found_folded.contains(r)) std::abort();
    }
    return 0;
}
