#pragma once
// Finds the real texts of a history (titles, artists, file names, albums, labels…) inside the
// texts that a mockup shows: whole words only, case folded, and whatever stands between the
// words (white space, punctuation) read as one space, so "Cswloop - 02" shows "cswloop 02".
// All real texts are looked for in one pass over a shown text (an Aho–Corasick
// automaton), so a check stays linear in what it reads, however many texts are real.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace quillory::text {

class RealTextFinder {
public:
    RealTextFinder();
    // Texts decoded already. Only those that identify a track are kept: 5 or more characters,
    // a letter among them, and none of the generic texts every collection has ("Original
    // Mix", "Various Artists", …).
    explicit RealTextFinder(const QStringList& real_texts);

    // The real texts that `shown` holds as whole words (not inside a longer word), each once,
    // as first given (white space collapsed), in the order their ends are reached.
    QStringList found_in(QStringView shown) const;
    bool shows_real_text(QStringView shown) const;

    qsizetype size() const { return texts_.size(); }

private:
    struct Node {
        int fail = 0;
        int text = -1;    // the real text that ends here, if any
        int output = -1;  // the nearest node down the fail links where a real text ends
    };
    template <typename Found>
    void scan(QStringView shown, Found&& found) const;
    int step(int node, char16_t c) const;

    QStringList texts_;                   // as first given, white space collapsed
    std::vector<qsizetype> lengths_;      // of each text's folded form, in UTF-16 units
    std::vector<Node> nodes_;
    QHash<quint64, int> edges_;  // (node << 16 | unit) -> node
};

// The comparable form of a text: its words (runs of letters, digits and marks) case folded,
// one space between them.
QString folded_words(QStringView text);

}  // namespace quillory::text
