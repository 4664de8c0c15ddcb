// The look-up of real texts over any lines: the first lines are the set's real texts of every
// kind (credits, titles, others), every line is a shown text. Whatever is found stands in the
// shown text as whole words once both are folded, the yes-or-no answer agrees with the list,
// and folding a folded text changes nothing.
#include "core/text/real_text_finder.h"

#include <cstdint>
#include <cstdlib>

using namespace quillory;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QStringList real = lines.mid(0, 8);
    const text::RealTextFinder finder({.credits = real, .titles = real, .others = real});
    for (const QString& shown : lines) {
        const QString folded = text::folded_words(shown);
        if (text::folded_words(folded) != folded) std::abort();
        const QStringList found = finder.found_in(shown);
        if (finder.shows_real_text(shown) != !found.isEmpty()) std::abort();
        const QString padded = QLatin1Char(' ') + folded + QLatin1Char(' ');
        for (const QString& t : found)
            if (!padded.contains(QLatin1Char(' ') + text::folded_words(t) + QLatin1Char(' '))) std::abort();
    }
    return 0;
}
