#pragma once
// Finds the real texts of a history (titles, artists, file names, albums, labels…) inside the
// texts that a mockup shows. Both sides go through one folding: compatibility forms read as
// their letters (full-width, ligatures), full case folding (ß as ss), accents dropped, and
// whatever stands between the words (white space, punctuation) read as one space, so
// "ＳＩＧＵＲ-RÓS" shows "sigur ros". Real texts are found as whole words, all in one pass over
// a shown text (an Aho–Corasick automaton), so a check stays linear in what it reads, however
// many texts are real.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <utility>
#include <vector>

namespace quillory::text {

// The texts that name the tracks of a set, decoded already, by what they are. Every member
// has an initializer, so that an aggregate initializer may leave any out without a warning.
struct RealTexts {
    QStringList credits{};  // ARTIST, REMIXER, PRODUCER: one or more credited artists
    QStringList titles{};
    QStringList others{};   // file names, albums, labels, …
};

// A real text longer than this (folded, in UTF-16 units) stays out of the automaton, which
// costs tens of bytes per unit: it is looked for directly, and only in a shown text at least
// as long, so a history with one huge title costs a small multiple of its size; it is named
// by its first words and "…". No name of a link is this long.
inline constexpr qsizetype LONGEST_IN_AUTOMATON = 512;

class RealTextFinder {
public:
    RealTextFinder();
    // Looked for: each credit whole and each artist it credits ("A feat. B & C": A, B and C)
    // from 3 letters; each title whole and without its bracketed or dashed mix, version, edit
    // or remix part and its featured artists ("Raider (Original Mix)": Raider) from 4 letters,
    // its featured artists as credits; each other text from 5 letters. Letters and digits
    // count, a letter must be among them, and none of the generic texts that every collection
    // has ("Original Mix", "Various Artists", …) is looked for.
    explicit RealTextFinder(const RealTexts& real);

    // The real texts that `shown` holds as whole words (not inside a longer word), each once,
    // as first given (white space collapsed; one of more than 512 units by its first 60 code
    // points and "…"), in the order their ends are reached, such long ones last.
    QStringList found_in(QStringView shown) const;
    bool shows_real_text(QStringView shown) const;

    qsizetype size() const { return texts_.size(); }

private:
    struct Node {
        int fail = 0;
        int text = -1;    // the real text that ends here, if any
        int output = -1;  // the nearest node down the fail links where a real text ends
    };
    struct Trie;
    void add(const QString& real, qsizetype shortest, Trie& trie);
    template <typename Found>
    void scan(QStringView shown, Found&& found) const;
    int step(int node, char16_t c) const;

    QStringList texts_;                   // as first given, white space collapsed
    std::vector<qsizetype> lengths_;      // of each text's folded form, in UTF-16 units
    std::vector<Node> nodes_;
    // The edges as flat arrays: node n's go from first_edge_[n] to first_edge_[n + 1], by unit.
    std::vector<int> first_edge_;
    std::vector<char16_t> edge_units_;
    std::vector<int> edge_targets_;
    std::vector<std::pair<QString, int>> long_texts_;  // folded, and the text: too long for the automaton
};

// The comparable form of a text: its words folded as above, one space between them.
QString folded_words(QStringView text);

}  // namespace quillory::text
