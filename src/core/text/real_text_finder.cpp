#include "core/text/real_text_finder.h"

#include "core/text/text.h"

#include <QSet>
#include <algorithm>
#include <deque>
#include <optional>
#include <string>

namespace quillory::text {

namespace {

// The fewest letters (and digits) that name a track, by kind of text.
constexpr qsizetype SHORTEST_ARTIST = 3;
constexpr qsizetype SHORTEST_TITLE = 4;
constexpr qsizetype SHORTEST_OTHER = 5;
constexpr qsizetype SHOWN_OF_LONG = 60;  // code points

QSet<QString> folded_set(std::initializer_list<const char*> texts) {
    QSet<QString> set;
    for (const char* t : texts) set.insert(QString::fromLatin1(t));
    return set;
}

// Texts that nearly every collection holds: finding them tells nothing.
const QSet<QString>& generic_texts() {
    static const QSet<QString> set = folded_set(
        {"original mix", "extended mix", "radio edit", "radio mix", "club mix", "dub mix", "extended version",
         "original version", "album version", "instrumental", "unknown artist", "unknown album", "unknown title",
         "various artists", "various", "unknown", "remix", "untitled", "intro", "outro", "interlude", "bonus track",
         "not on label", "no label", "white label", "self released", "free download"});
    return set;
}

// The words that mark a bracketed or dashed part of a title as its mix or version.
const QSet<QString>& mix_words() {
    static const QSet<QString> set = folded_set({"mix", "mixed", "remix", "rmx", "edit", "version", "dub", "rework",
                                                 "bootleg", "instrumental", "remaster", "remastered", "vip", "live"});
    return set;
}

// The words that lead in featured artists.
const QSet<QString>& featuring_words() {
    static const QSet<QString> set = folded_set({"feat", "ft", "featuring"});
    return set;
}

// The words between two credited artists.
const QSet<QString>& credit_words() {
    static const QSet<QString> set = folded_set({"and", "x", "feat", "ft", "featuring", "vs", "with"});
    return set;
}

bool is_dash(QChar c) { return c == u'-' || c == u'–' || c == u'—'; }

bool is_credit_mark(QChar c) {
    return c == u',' || c == u'&' || c == u'/' || c == u';' || c == u'+';
}

bool is_word_category(char32_t cp) {
    switch (QChar::category(cp)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            return true;
        default:
            return false;
    }
}

// Letters that no decomposition takes apart, as a reader sees them: ß is ss (full case
// folding), a dotless or stroked letter its plain one.
QStringView spelled_as(char32_t cp) {
    switch (cp) {
        case U'ß': return u"ss";
        case U'ı': return u"i";
        case U'ø': return u"o";
        case U'đ': return u"d";
        case U'ł': return u"l";
        case U'ħ': return u"h";
        case U'ŧ': return u"t";
        case U'æ': return u"ae";
        case U'œ': return u"oe";
        default: return {};
    }
}

// Gathers the folded words of the code points it is given, one space between words, in a
// buffer of its own: a QString grows by a call for every unit.
class Folder {
public:
    explicit Folder(qsizetype expected) : out_(std::size_t(expected) + 2, u' ') {}

    QString text() const { return QString(reinterpret_cast<const QChar*>(out_.data()), size_); }

    void add(char32_t cp, int depth = 0) {
        if (cp < 0x80) {
            if (cp >= U'A' && cp <= U'Z') put(cp + (U'a' - U'A'));
            else if ((cp >= U'a' && cp <= U'z') || (cp >= U'0' && cp <= U'9')) put(cp);
            else space_ = true;
            return;
        }
        // A decomposition is a few levels deep at most; the bound only guards the recursion.
        if (depth < 8) {
            if (const QChar::Decomposition tag = QChar::decompositionTag(cp); tag != QChar::NoDecomposition) {
                // A symbol that compatibility writes in letters (™ as TM) stands apart from the
                // word before it.
                const bool apart = tag != QChar::Canonical && !is_word_category(cp);
                space_ = space_ || apart;
                for (const char32_t part : QChar::decomposition(cp).toUcs4()) add(part, depth + 1);
                space_ = space_ || apart;
                return;
            }
            if (const char32_t folded = QChar::toCaseFolded(cp); folded != cp) {
                add(folded, depth + 1);
                return;
            }
        }
        if (const QStringView spelled = spelled_as(cp); !spelled.isEmpty()) {
            for (const QChar c : spelled) put(c.unicode());
            return;
        }
        // An accent is part of its letter, not a break between words.
        if (QChar::category(cp) == QChar::Mark_NonSpacing) return;
        if (is_word_category(cp)) put(cp);
        else space_ = true;
    }

private:
    void put(char32_t cp) {
        // Room for a space and a pair of surrogates; a decomposition may outgrow the text.
        if (std::size_t(size_) + 3 > out_.size()) out_.resize(out_.size() * 2 + 3);
        if (space_ && size_ > 0) out_[std::size_t(size_++)] = u' ';
        space_ = false;
        if (QChar::requiresSurrogates(cp)) {
            out_[std::size_t(size_++)] = QChar::highSurrogate(cp);
            out_[std::size_t(size_++)] = QChar::lowSurrogate(cp);
        } else {
            out_[std::size_t(size_++)] = char16_t(cp);
        }
    }

    std::u16string out_;
    qsizetype size_ = 0;
    bool space_ = false;
};

// A run of word characters of a text, before folding.
struct Word {
    qsizetype start, end;
};

// The runs of letters, digits and marks of a text, as the folding sees words.
template <typename Visit>
void for_each_word(QStringView text, Visit&& visit) {
    qsizetype start = -1;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype at = i;
        const char32_t cp = code_point_at(text, i, &i);
        const bool word = is_word_category(cp) || QChar::category(cp) == QChar::Mark_NonSpacing;
        if (word && start < 0) start = at;
        if (!word && start >= 0) {
            visit(Word{start, at});
            start = -1;
        }
    }
    if (start >= 0) visit(Word{start, text.size()});
}

bool is_one_of(QStringView word, const QSet<QString>& set) { return set.contains(folded_words(word)); }

// A piece of a credit, without what a separator leaves behind: the point of "feat." or "vs.".
QStringView without_lead_in(QStringView piece) {
    piece = piece.trimmed();
    while (!piece.isEmpty() && piece.front() == u'.') piece = piece.sliced(1).trimmed();
    return piece;
}

// Each artist of a credit: split at , & / ; + and at the words "and", "x", "feat.", "ft.",
// "featuring", "vs.", "with", in any case.
QStringList credited_artists(QStringView credit) {
    QStringList artists;
    qsizetype start = 0;
    const auto close = [&](qsizetype end) {
        if (const QStringView piece = without_lead_in(credit.sliced(start, end - start)); !piece.isEmpty())
            artists.append(piece.toString());
    };
    qsizetype cursor = 0;
    const auto marks_until = [&](qsizetype end) {
        for (; cursor < end; ++cursor)
            if (is_credit_mark(credit[cursor])) {
                close(cursor);
                start = cursor + 1;
            }
    };
    for_each_word(credit, [&](Word w) {
        marks_until(w.start);
        cursor = w.end;
        if (is_one_of(credit.sliced(w.start, w.end - w.start), credit_words())) {
            close(w.start);
            start = w.end;
        }
    });
    marks_until(credit.size());
    close(credit.size());
    return artists;
}

struct TitleParts {
    QString core;           // the title without its mix and its featured artists
    QStringList featuring;  // credits of the featured artists
};

bool holds_mix_word(QStringView part) {
    for (const QString& word : folded_words(part).split(QLatin1Char(' ')))
        if (mix_words().contains(word)) return true;
    return false;
}

// The featured artists that a part lead in by "feat." and the like, if it does.
std::optional<QString> featured_in(QStringView part) {
    std::optional<QString> featured;
    bool first = true;
    for_each_word(part, [&](Word w) {
        if (first && is_one_of(part.sliced(w.start, w.end - w.start), featuring_words()))
            featured = without_lead_in(part.sliced(w.end)).toString();
        first = false;
    });
    return featured;
}

TitleParts title_parts(QStringView title) {
    TitleParts parts;
    // Bracketed parts: a mix or a featuring goes, and so does a bracket that the tag's length
    // cut off ("Perihelion (Original Mix) [Tra").
    QString kept;
    kept.reserve(title.size());
    for (qsizetype i = 0; i < title.size();) {
        const QChar c = title[i];
        if (c != u'(' && c != u'[') {
            kept += c;
            ++i;
            continue;
        }
        const qsizetype close = title.indexOf(c == u'(' ? u')' : u']', i + 1);
        const qsizetype end = close < 0 ? title.size() : close + 1;
        const QStringView inside = title.sliced(i + 1, (close < 0 ? title.size() : close) - i - 1);
        if (const std::optional<QString> featured = featured_in(inside)) {
            parts.featuring.append(*featured);
            kept += QLatin1Char(' ');
        } else if (close < 0 || holds_mix_word(inside)) {
            kept += QLatin1Char(' ');
        } else {
            kept += title.sliced(i, end - i);
        }
        i = end;
    }
    // Dashed parts at the end, last first: "Title - Extended Mix". The dashes are found in
    // one pass, so that a title of many parts stays linear.
    std::vector<std::pair<qsizetype, qsizetype>> dashes;  // where each " - " starts and what follows it
    for (qsizetype i = 0; i + 2 < kept.size(); ++i)
        if (kept[i] == u' ' && is_dash(kept[i + 1]) && kept[i + 2] == u' ') {
            dashes.emplace_back(i, i + 3);
            i += 2;
        }
    while (!dashes.empty() && dashes.back().first > 0 &&
           holds_mix_word(QStringView(kept).sliced(dashes.back().second))) {
        kept.truncate(dashes.back().first);
        dashes.pop_back();
    }
    // Featured artists written into the title: "Title feat. Someone".
    qsizetype cut = -1;
    bool first = true;
    for_each_word(kept, [&](Word w) {
        if (cut < 0 && !first && is_one_of(QStringView(kept).sliced(w.start, w.end - w.start), featuring_words())) {
            parts.featuring.append(without_lead_in(QStringView(kept).sliced(w.end)).toString());
            cut = w.start;
        }
        first = false;
    });
    if (cut >= 0) kept.truncate(cut);
    parts.core = kept;
    return parts;
}

}  // namespace

QString folded_words(QStringView text) {
    Folder folder(text.size());
    for (qsizetype i = 0; i < text.size();) {
        // Most of a collection is ASCII: its units need no decoding.
        if (const char16_t u = text[i].unicode(); u < 0x80) {
            folder.add(u);
            ++i;
        } else {
            folder.add(code_point_at(text, i, &i));
        }
    }
    return folder.text();
}

// The automaton while it is built, without an allocation per node: the root's children by
// unit, every other node's as a list of siblings in the order of their units.
struct RealTextFinder::Trie {
    std::vector<int> root_children = std::vector<int>(std::size_t(1) << 16, -1);
    std::vector<int> first_child{-1}, next_sibling{-1};
    std::vector<char16_t> unit{0};  // on the edge into the node
    QSet<QString> seen;             // folded

    // The child of node along u, added when there is none; added_node tells which.
    int child(int node, char16_t u, int added_node) {
        if (node == 0) {
            int& slot = root_children[u];
            if (slot < 0) slot = make(u, -1, added_node);
            return slot;
        }
        int before = -1, at = first_child[std::size_t(node)];
        for (; at >= 0 && unit[std::size_t(at)] < u; at = next_sibling[std::size_t(at)]) before = at;
        if (at >= 0 && unit[std::size_t(at)] == u) return at;
        const int made = make(u, at, added_node);
        (before < 0 ? first_child[std::size_t(node)] : next_sibling[std::size_t(before)]) = made;
        return made;
    }

private:
    int make(char16_t u, int next, int added_node) {
        first_child.push_back(-1);
        next_sibling.push_back(next);
        unit.push_back(u);
        return added_node;
    }
};

RealTextFinder::RealTextFinder() : nodes_(1), first_edge_(2, 0) {}

RealTextFinder::RealTextFinder(const RealTexts& real) : nodes_(1) {
    Trie trie;
    const auto add_credit = [&](const QString& credit) {
        add(credit, SHORTEST_ARTIST, trie);
        for (const QString& artist : credited_artists(credit)) add(artist, SHORTEST_ARTIST, trie);
    };
    for (const QString& credit : real.credits) add_credit(credit);
    for (const QString& title : real.titles) {
        add(title, SHORTEST_TITLE, trie);
        const TitleParts parts = title_parts(title);
        add(parts.core, SHORTEST_TITLE, trie);
        for (const QString& featured : parts.featuring) add_credit(featured);
    }
    for (const QString& other : real.others) add(other, SHORTEST_OTHER, trie);

    // Laid out flat: a hash of edges grows slower than its input and misses the cache.
    first_edge_.reserve(nodes_.size() + 1);
    first_edge_.push_back(0);
    const auto add_edge = [this, &trie](int child) {
        edge_units_.push_back(trie.unit[std::size_t(child)]);
        edge_targets_.push_back(child);
    };
    for (const int child : trie.root_children)
        if (child >= 0) add_edge(child);
    first_edge_.push_back(int(edge_units_.size()));
    for (std::size_t node = 1; node < nodes_.size(); ++node) {
        for (int child = trie.first_child[node]; child >= 0; child = trie.next_sibling[std::size_t(child)]) add_edge(child);
        first_edge_.push_back(int(edge_units_.size()));
    }
    trie = Trie();  // its room goes before the fail links are made

    // Fail links, breadth first: a node's fail link is shorter than the node, so it is done.
    std::deque<int> queue{0};
    while (!queue.empty()) {
        const int node = queue.front();
        queue.pop_front();
        const Node& done = nodes_[std::size_t(node)];
        if (node != 0) nodes_[std::size_t(node)].output = nodes_[std::size_t(done.fail)].text >= 0 ? done.fail : nodes_[std::size_t(done.fail)].output;
        for (int e = first_edge_[std::size_t(node)]; e < first_edge_[std::size_t(node) + 1]; ++e) {
            const int child = edge_targets_[std::size_t(e)];
            nodes_[std::size_t(child)].fail = node == 0 ? 0 : step(nodes_[std::size_t(node)].fail, edge_units_[std::size_t(e)]);
            queue.push_back(child);
        }
    }
}

void RealTextFinder::add(const QString& real, qsizetype shortest, Trie& trie) {
    const QString folded = folded_words(real);
    qsizetype letters = 0;
    bool letter = false;
    for (qsizetype i = 0; i < folded.size();) {
        const char32_t cp = code_point_at(folded, i, &i);
        if (cp == U' ') continue;
        ++letters;
        letter = letter || QChar::isLetter(cp);
    }
    if (letters < shortest || !letter || trie.seen.contains(folded) || generic_texts().contains(folded)) return;
    trie.seen.insert(folded);
    if (folded.size() > LONGEST_IN_AUTOMATON) {
        long_texts_.emplace_back(folded, int(texts_.size()));
        // Named by its beginning: no line of the log shows such a text whole.
        texts_.append(QStringList(text::words(text::left(real, SHOWN_OF_LONG))).join(QLatin1Char(' ')) + QStringLiteral("…"));
        lengths_.push_back(folded.size());
        return;
    }
    int node = 0;
    for (const QChar c : folded) {
        const int added = int(nodes_.size());
        node = trie.child(node, c.unicode(), added);
        if (node == added) nodes_.emplace_back();
    }
    nodes_[node].text = int(texts_.size());
    texts_.append(QStringList(text::words(real)).join(QLatin1Char(' ')));
    lengths_.push_back(folded.size());
}

int RealTextFinder::step(int node, char16_t c) const {
    for (;;) {
        const auto first = edge_units_.begin() + first_edge_[node], last = edge_units_.begin() + first_edge_[node + 1];
        if (const auto it = std::lower_bound(first, last, c); it != last && *it == c)
            return edge_targets_[std::size_t(it - edge_units_.begin())];
        if (node == 0) return 0;
        node = nodes_[node].fail;
    }
}

namespace {

// Whether [start, end) of a folded text stands as whole words: the folded form has one space
// between words and none around them.
bool whole_words(const QString& folded, qsizetype start, qsizetype end) {
    return (start == 0 || folded[start - 1] == u' ') && (end == folded.size() || folded[end] == u' ');
}

}  // namespace

template <typename Found>
void RealTextFinder::scan(QStringView shown, Found&& found) const {
    if (texts_.isEmpty()) return;
    const QString folded = folded_words(shown);
    int node = 0;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        node = step(node, folded[i].unicode());
        const qsizetype end = i + 1;
        for (int at = nodes_[node].text >= 0 ? node : nodes_[node].output; at >= 0; at = nodes_[at].output) {
            const int t = nodes_[at].text;
            const qsizetype start = end - lengths_[t];
            if (!whole_words(folded, start, end)) continue;
            if (!found(t)) return;
        }
    }
    for (const auto& [text, t] : long_texts_) {
        if (text.size() > folded.size()) continue;
        for (qsizetype at = folded.indexOf(text); at >= 0; at = folded.indexOf(text, at + 1)) {
            if (!whole_words(folded, at, at + text.size())) continue;
            if (!found(t)) return;
            break;
        }
    }
}

QStringList RealTextFinder::found_in(QStringView shown) const {
    QStringList out;
    QSet<int> seen;
    scan(shown, [&](int t) {
        if (!seen.contains(t)) {
            seen.insert(t);
            out.append(texts_.at(t));
        }
        return true;
    });
    return out;
}

bool RealTextFinder::shows_real_text(QStringView shown) const {
    bool any = false;
    scan(shown, [&](int) {
        any = true;
        return false;
    });
    return any;
}

}  // namespace quillory::text
