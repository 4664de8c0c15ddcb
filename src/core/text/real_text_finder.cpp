#include "core/text/real_text_finder.h"

#include "core/text/text.h"

#include <QSet>
#include <deque>

namespace quillory::text {

namespace {

// Texts of this many characters or fewer say nothing about a track.
constexpr qsizetype SHORTEST_REAL_TEXT = 5;

// Texts that nearly every collection holds: finding them tells nothing.
const QSet<QString>& generic_texts() {
    static const QSet<QString> set = [] {
        QSet<QString> s;
        for (const char* t : {"original mix", "extended mix", "radio edit", "radio mix", "club mix", "dub mix",
                              "extended version", "original version", "album version", "instrumental",
                              "unknown artist", "unknown album", "unknown title", "various artists", "remix"})
            s.insert(QString::fromLatin1(t));
        return s;
    }();
    return set;
}

bool is_word_char(char32_t c) { return QChar::isLetterOrNumber(c) || QChar::category(c) == QChar::Mark_NonSpacing; }

// The code point that ends just before UTF-16 index i, and the one that starts at i.
char32_t point_before(QStringView s, qsizetype i) {
    if (i <= 0) return 0;
    const QChar c = s[i - 1];
    if (c.isLowSurrogate() && i >= 2 && s[i - 2].isHighSurrogate()) return QChar::surrogateToUcs4(s[i - 2], c);
    return c.unicode();
}
char32_t point_at(QStringView s, qsizetype i) {
    if (i >= s.size()) return 0;
    const QChar c = s[i];
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) return QChar::surrogateToUcs4(c, s[i + 1]);
    return c.unicode();
}

quint64 edge(int node, char16_t c) { return (quint64(node) << 16) | c; }

}  // namespace

QString folded_words(QStringView text) {
    QString out;
    out.reserve(text.size());
    bool space = false;
    for (qsizetype i = 0; i < text.size();) {
        const char32_t cp = point_at(text, i);
        i += QChar::requiresSurrogates(cp) ? 2 : 1;
        if (!is_word_char(cp)) {
            space = true;
            continue;
        }
        if (space && !out.isEmpty()) out += QLatin1Char(' ');
        space = false;
        out += QString::fromUcs4(&cp, 1).toCaseFolded();
    }
    return out;
}

RealTextFinder::RealTextFinder() : nodes_(1) {}

RealTextFinder::RealTextFinder(const QStringList& real_texts) : nodes_(1) {
    std::vector<std::vector<std::pair<char16_t, int>>> children(1);
    QSet<QString> seen;
    for (const QString& real : real_texts) {
        const QString shown = QStringList(text::words(real)).join(QLatin1Char(' '));
        const QString folded = folded_words(real);
        if (length(shown) < SHORTEST_REAL_TEXT || folded.isEmpty() || seen.contains(folded) ||
            generic_texts().contains(folded))
            continue;
        if (std::none_of(folded.cbegin(), folded.cend(), [](QChar c) { return c.isLetter(); })) continue;
        seen.insert(folded);
        int node = 0;
        for (const QChar c : folded) {
            const auto it = edges_.constFind(edge(node, c.unicode()));
            if (it != edges_.cend()) {
                node = *it;
                continue;
            }
            const int added = int(nodes_.size());
            nodes_.emplace_back();
            children.emplace_back();
            children[node].emplace_back(c.unicode(), added);
            edges_.insert(edge(node, c.unicode()), added);
            node = added;
        }
        nodes_[node].text = int(texts_.size());
        texts_.append(shown);
        lengths_.push_back(folded.size());
    }
    // Fail links, breadth first: a node's fail link is shorter than the node, so it is done.
    std::deque<int> queue;
    for (const auto& [c, child] : children[0]) queue.push_back(child);
    while (!queue.empty()) {
        const int node = queue.front();
        queue.pop_front();
        const Node& done = nodes_[node];
        nodes_[node].output = nodes_[done.fail].text >= 0 ? done.fail : nodes_[done.fail].output;
        for (const auto& [c, child] : children[node]) {
            nodes_[child].fail = node == 0 ? 0 : step(nodes_[node].fail, c);
            queue.push_back(child);
        }
    }
}

int RealTextFinder::step(int node, char16_t c) const {
    for (;;) {
        if (const auto it = edges_.constFind(edge(node, c)); it != edges_.cend()) return *it;
        if (node == 0) return 0;
        node = nodes_[node].fail;
    }
}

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
            // Whole words: both texts are words between single spaces.
            if (is_word_char(point_before(folded, start)) || is_word_char(point_at(folded, end))) continue;
            if (!found(t)) return;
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
