/*
 * Turns real track names into the prompt for an AI service and turns the service's reply back into
 * numbered names. build_prompt numbers the tracks; parse_ai_response and numbered_names_from_json
 * read the finished reply, and the numbers tie each name to its track. While a reply still streams
 * in, AnswerItemCounter counts the names in it, for progress only. The remaining functions mend
 * names: one cuts a doubled name in half, the others alter a fake artist that is too close to the
 * real one.
 */
#include "core/ai/ai_prompt.h"

#include "core/failure.h"
#include "core/support/random_source.h"
#include "core/text/artist_title.h"
#include "core/text/text.h"

#include <QPair>
#include <QRegularExpression>
#include <limits>

namespace quillory {

namespace {

using Example = PromptExample;

// Real track names and the kind of parody wanted, in a fixed order; each prompt
// shows a fresh sample so the answers do not all lean on the same jokes.
const QList<Example>& all_examples() {
    // Built on the first call and shared from then on. draw_examples asks for 12 of these pairs,
    // so the pool has to stay larger than that for the samples to differ in content.
    static const QList<Example> pool = {
        {QStringLiteral("Michael Jackson - Billie Jean"), QStringLiteral("Michael Jackpot - Billy Jeans")},
        {QStringLiteral("INXS - Mystify"), QStringLiteral("INXSS - Clarify")},
        {QStringLiteral("Blondie - One Way Or Another"), QStringLiteral("Brunettie - This Way Or That Way")},
        {QStringLiteral("Queen - A Kind Of Magic"), QStringLiteral("Kings - A Type Of Sorcery")},
        {QStringLiteral("Donna Summer - Hot Stuff"), QStringLiteral("Donna Winter - Cold Stuff [Extended Mix]")},
        {QStringLiteral("George Michael - Careless Whisper"), QStringLiteral("George Mitchell - Careful Shouting")},
        {QStringLiteral("Deep Purple - Smoke On The Water"), QStringLiteral("Dark Crimson - Fog On The Lake")},
        {QStringLiteral("Doris Dragović - Malo mi za sriću triba"),
         QStringLiteral("Boris Dragić - Puno mi za tugu triba")},
        {QStringLiteral("PSIHOMODO POP - Frida [Unplugged]"), QStringLiteral("PSIHOTEH POP - Freda [Live]")},
        {QStringLiteral("Dire Straits - Sultans Of Swing"), QStringLiteral("Dark Straits - Caliphs Of Groove")},
        {QStringLiteral("David Guetta - Titanium (feat. Sia)"), QStringLiteral("David Ghetto - Aluminium (feat. Mia)")},
        {QStringLiteral("Fleetwood Mac - Little Lies"), QStringLiteral("Fleetwood Truck - Small Truths")},
        {QStringLiteral("ABBA - Waterloo"), QStringLiteral("ADDA - Watergate")},
        {QStringLiteral("Journey - Don't Stop Believin'"), QStringLiteral("Voyage - Don't Stop Dreamin'")},
        {QStringLiteral("Kim Wilde - Kids In America (Remastered)"), QStringLiteral("Kim Mild - Teens In Canada (Restored)")},
        {QStringLiteral("Foreigner - Cold as Ice"), QStringLiteral("Intruder - Lukewarm as Flame")},
        {QStringLiteral("Rick Astley - Never Gonna Give You Up"), QStringLiteral("Rick Ashley - Always Gonna Let You Down")},
        {QStringLiteral("Red Hot Chili Peppers - Otherside"), QStringLiteral("Pink Mild Bell Peppers - Outerside")},
        {QStringLiteral("Tina Turner - The Best"), QStringLiteral("Gina Burner - The Worst")},
        {QStringLiteral("Bajaga i Instruktori - Plavi safir"), QStringLiteral("Bajadera i Instruktori - Zeleni smaragd")},
    };
    return pool;
}

// The last resort of smart_fix, added straight to the end of the artist without a space.
const QStringList SUFFIXES = {QStringLiteral("son"), QStringLiteral("ski"), QStringLiteral("ini"), QStringLiteral("ov"),
                              QStringLiteral("az"),  QStringLiteral("ey"),  QStringLiteral("o")};
// Lower case only, as are the consonants below: the look-ups lower a letter before they search,
// and the case is put back afterwards.
const QString VOWELS = QStringLiteral("aeiou");
// Consonant partners side by side: b<->p, d<->t, g<->k, f<->v, s<->z, m<->n, r<->l.
const QString CONSONANT_PAIRS = QStringLiteral("bpdtgkfvszmnrl");

// Upper case in the usual sense of strings: some cased character, none of them lower or title case.
bool is_upper_text(const QString& s) {
    // Stays false for text without letters that have case, so "99" does not count as upper case.
    bool cased = false;
    for (char32_t c : text::code_points(s)) {
        const auto cat = QChar::category(c);
        if (cat == QChar::Letter_Lowercase || cat == QChar::Letter_Titlecase) return false;
        // Some characters have case without being letters by category, such as circled letters and
        // Roman numeral signs; their case mappings give them away.
        const bool has_case = cat == QChar::Letter_Uppercase || QChar::toLower(c) != c || QChar::toUpper(c) != c;
        if (!has_case) continue;
        if (QChar::toUpper(c) != c) return false;
        cased = true;
    }
    return cased;
}

// Every character moves to the next code point, "Z" wraps to "A". A step that would
// leave the range of characters (onto a surrogate or past U+10FFFF) keeps the character.
QString shift_up(const QString& s) {
    // Works on whole code points, since a step on half of a surrogate pair could break the
    // character. "ABBA" becomes "BCCB" and "U2" becomes "V3": digits and signs move too.
    std::u32string cps = text::code_points(s);
    for (char32_t& c : cps) {
        if (c == U'Z') {
            c = U'A';
            continue;
        }
        const char32_t next = c + 1;
        if (next > 0x10FFFF || (next >= 0xD800 && next <= 0xDFFF)) continue;
        c = next;
    }
    return text::from_code_points(cps);
}

// The index of the first ASCII vowel, or -1. Accented vowels and "y" do not count, so smart_fix
// goes on to the consonants for a word like "Sky".
qsizetype first_vowel(const QString& word) {
    for (qsizetype i = 0; i < word.size(); ++i)
        if (word.at(i).unicode() < 128 && VOWELS.contains(word.at(i).toLower())) return i;
    return -1;
}

// Like first_vowel, for the letters of CONSONANT_PAIRS; c, h, j, q, w, x and y have no partner.
// The ASCII test comes first because other characters can lower to an ASCII letter: the Kelvin
// sign lowers to "k".
qsizetype first_mapped_consonant(const QString& word) {
    for (qsizetype i = 0; i < word.size(); ++i)
        if (word.at(i).unicode() < 128 && CONSONANT_PAIRS.contains(word.at(i).toLower())) return i;
    return -1;
}

// The letter must be one that first_mapped_consonant found; for others indexOf gives -1 and the
// look-up leaves the string.
QChar consonant_partner(QChar c) {
    const qsizetype at = CONSONANT_PAIRS.indexOf(c.toLower());
    // Flipping the lowest bit swaps the two places of a pair: "k" at 5 gives "g" at 4, and "g" at
    // 4 gives "k" at 5. This holds only while each pair starts at an even place.
    const QChar partner = CONSONANT_PAIRS.at(at ^ 1);
    return c.isUpper() ? partner.toUpper() : partner;
}

}  // namespace

// ask_for_names draws once and hands the same sample to every part, its second round included.
QList<PromptExample> draw_examples() { return rnd::sample(all_examples(), 12); }

// The numbers are either empty, which counts from 1, or at least as many as the names.
// ask_for_names passes track numbers of the whole set, so a part that starts at the eleventh track
// lists "11." first and its answers can be placed without knowing the part.
QString build_prompt(const QStringList& real_names, const QList<int>& numbers,
                     const std::optional<QList<PromptExample>>& examples) {
    QStringList lines = {
        QStringLiteral("You are helping a Slovenian DJ create fake track names for an app screenshot mockup."),
        QStringLiteral("The DJ plays: classic rock, 80s/90s pop, disco, ex-Yugoslav music, Balkan pop, dance/electronic."),
        QString(),
        QStringLiteral("Examples:"),
    };
    // Without a list a fresh sample is drawn; a list that is given but empty shows no examples at
    // all.
    for (const Example& ex : examples ? *examples : draw_examples())
        lines << QStringLiteral("  ") + ex.first + QStringLiteral(" -> ") + ex.second;
    // Rule 5 fixes the form that numbered_names_from_json reads and whose nesting
    // AnswerItemCounter counts, so the three have to change together.
    lines << QString() << QStringLiteral("MANDATORY RULES:") << QStringLiteral("1. EVERY artist name MUST change")
          << QStringLiteral("2. Title must also change")
          << QStringLiteral("3. Keep same language (Croatian->Croatian, Slovenian->Slovenian)")
          << QStringLiteral("4. Funny and clever, not generic")
          << QStringLiteral("5. Return ONLY a JSON object {\"names\": [{\"n\": 1, \"name\": \"Artist - Title\"}]}, "
                            "one item per track with its number, no extra text")
          << QString()
          << QStringLiteral("Now transform these tracks:") << QString();
    // As text, as everywhere else: the service reads "&", not "&amp;", and a decoded line
    // break would split the numbered list.
    for (qsizetype i = 0; i < real_names.size(); ++i)
        lines << QString::number(numbers.isEmpty() ? i + 1 : numbers.at(i)) + QStringLiteral(". ") +
                     text::one_line(text::xml_unescape(real_names.at(i)));
    return lines.join(QLatin1Char('\n'));
}

nlohmann::ordered_json parse_ai_response(const QString& text) {
    // The opening and closing fences are taken off independently, so a reply with just one of them
    // still parses.
    QString t = text.trimmed();
    const QString fence = QStringLiteral("```");
    if (t.startsWith(fence)) {
        // Skips the language tag: for "```json" and a line break, i goes from 3 to 7, then to 8,
        // where the value starts.
        qsizetype i = fence.size();
        while (i < t.size() && t.at(i) >= QLatin1Char('a') && t.at(i) <= QLatin1Char('z')) ++i;
        if (i < t.size() && t.at(i) == QLatin1Char('\n')) ++i;
        t = t.mid(i);
    }
    if (t.endsWith(fence)) {
        t.chop(fence.size());
        if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
    }
    // nlohmann skips a leading byte-order mark; here it is text before the value.
    if (t.startsWith(QChar(0xFEFF))) throw Failure(QStringLiteral("the answer is not valid JSON: text before the value"));
    try {
        // The whole text has to be one JSON value, so words after it, or an empty reply, end in
        // the Failure below.
        return nlohmann::ordered_json::parse(t.toStdString());
    } catch (const nlohmann::ordered_json::exception& e) {  // also a number too large for a double
        // Cuts the library's own prefix, such as "[json.exception.parse_error.101] ", from the
        // message that goes into the Failure.
        static const QRegularExpression exception_tag(QStringLiteral("^\\[json\\.exception\\.[a-z_]+\\.\\d+\\] "));
        const QString why = QString::fromUtf8(e.what()).remove(exception_tag);
        throw Failure(QStringLiteral("the answer is not valid JSON: ") + why);
    }
}

QList<NumberedName> numbered_names_from_json(const nlohmann::ordered_json& value) {
    // Anything but an object takes the end iterator, so an array, a number or null ends in the
    // same Failure as an object without "names".
    const auto list = value.is_object() ? value.find("names") : value.end();
    if (list == value.end() || !list->is_array())
        throw Failure(QStringLiteral("the answer is not a JSON object of numbered names"));
    QList<NumberedName> names;
    names.reserve(static_cast<qsizetype>(list->size()));
    for (const auto& element : *list) {
        // An item of the wrong form costs only its own name: it is skipped, and ask_for_names asks
        // for the tracks left without a name once more. Repeated numbers are kept here, because
        // place() has to see them to reject them.
        if (!element.is_object()) continue;
        const auto n = element.find("n");
        const auto name = element.find("name");
        if (n == element.end() || name == element.end() || !n->is_number_integer() || !name->is_string()) continue;
        // An unsigned number too large for long long turns negative here and falls to the test for
        // less than 1; the upper limit keeps the cast to int exact.
        const auto number = n->get<long long>();
        if (number < 1 || number > std::numeric_limits<int>::max()) continue;
        names.append({static_cast<int>(number), QString::fromStdString(name->get_ref<const std::string&>())});
    }
    return names;
}

// The list sits one level inside the answer's object, its names one level further: an
// object that closes back to the list's level is one name.
int AnswerItemCounter::feed(QStringView text) {
    // The state lives in members, so the text may be cut anywhere, even between a backslash and
    // the quote it escapes. Each call takes only the new text, as a repeated piece would be
    // counted twice, and returns the total so far.
    for (const QChar c : text) {
        if (in_string_) {
            if (escaped_) escaped_ = false;
            else if (c == QLatin1Char('\\')) escaped_ = true;
            else if (c == QLatin1Char('"')) in_string_ = false;
            // Brackets inside a string are part of a name and must not move the depth.
            continue;
        }
        if (c == QLatin1Char('"')) in_string_ = true;
        else if (c == QLatin1Char('{') || c == QLatin1Char('[')) ++depth_;
        else if (c == QLatin1Char('}') || c == QLatin1Char(']')) {
            --depth_;
            // In {"names": [{"n": 1}]} the depth goes 1, 2, 3, and the first closing brace brings
            // it back to 2, which counts one name; the last brace ends at 0 and counts nothing.
            if (c == QLatin1Char('}') && depth_ == 2) ++items_;
        }
    }
    return items_;
}

// Four pieces are two names run together: "A - B - C - D" gives "C - D". With five, the half
// rounds down and the last three stay. Fewer than four may be one name with a dash in its title,
// so they are left alone.
QString split_keep_second(const QString& name) {
    const QStringList pieces = name.split(text::ARTIST_TITLE_SEPARATOR);
    if (pieces.size() < 4) return name;
    return pieces.mid(pieces.size() / 2).join(text::ARTIST_TITLE_SEPARATOR);
}

bool too_sim(const QString& fake_artist, const QString& real_artist) {
    if (fake_artist.trimmed().toLower() == real_artist.trimmed().toLower()) return true;
    const QStringList fw = text::words(fake_artist), rw = text::words(real_artist);
    const QString f = fw.isEmpty() ? QString() : fw.first().toLower();
    const QString r = rw.isEmpty() ? QString() : rw.first().toLower();
    // A shared first word counts only from four characters on: "Michael Jackpot" is too close to
    // "Michael Jackson", but two artists that share just "The" are not.
    return f == r && text::length(f) > 3;
}

// Tries the changes in order: short upper-case names are shifted, then a vowel of the first word
// is swapped, then a consonant, and a suffix comes last.
QString smart_fix(const QString& artist) {
    const QString a = artist.trimmed();
    if (is_upper_text(a) && text::length(a) <= 5) return shift_up(a);
    QStringList w = text::words(a);
    if (w.isEmpty()) return a;
    // A reference into the list, so a letter changed through it shows up in the joined result.
    QString& first = w.first();
    if (const qsizetype at = first_vowel(first); at >= 0) {
        const QChar found = first.at(at);
        QList<QChar> others;
        for (QChar v : VOWELS)
            if (v != found.toLower()) others << v;
        // The vowel found is not among the choices, so the word is sure to change.
        const QChar drawn = rnd::pick(others);
        first[at] = found.isUpper() ? drawn.toUpper() : drawn;
        return w.join(QLatin1Char(' '));
    }
    if (const qsizetype at = first_mapped_consonant(first); at >= 0) {
        first[at] = consonant_partner(first.at(at));
        return w.join(QLatin1Char(' '));
    }
    // Reached when the first word has neither kind of letter: "Why" may become "Whyski".
    return a + rnd::pick(SUFFIXES);
}

QStringList fix_unchanged_artists(const QStringList& fake_names, const QStringList& real_names) {
    // Names are paired by position, and the result is as long as the shorter list.
    const qsizetype n = std::min(fake_names.size(), real_names.size());
    QStringList out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const auto fake = text::split_artist_title(fake_names.at(i));
        const auto real = text::split_artist_title(real_names.at(i));
        // A name that does not split into artist and title, on either side, passes through
        // unchanged. Only the artist is altered; the fake title stays even if it equals the real
        // one.
        if (fake && real && too_sim(fake->artist, real->artist))
            out << smart_fix(fake->artist) + text::ARTIST_TITLE_SEPARATOR + fake->title;
        else
            out << fake_names.at(i);
    }
    return out;
}

}  // namespace quillory
