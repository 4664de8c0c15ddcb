#include "core/names/name_stock.h"

#include "core/failure.h"
#include "core/support/random_source.h"
#include "core/support/resource_folder.h"
#include "core/text/artist_title.h"
#include "core/text/text.h"
#include "core/text/utf8_file.h"

#include <QFile>
#include <QFileInfo>

namespace quillory {

namespace {

const QString NAME_LIST_FILE = QStringLiteral("mockup-fake-names.txt");

// Each distinct piece once (in any case), in list order.
void add_once(QStringList& pieces, QSet<QString>& seen, const QString& piece) {
    const QString folded = text::folded_words(piece);
    // A piece of punctuation alone folds to nothing, so it is dropped as no artist or title.
    if (folded.isEmpty() || seen.contains(folded)) return;
    seen.insert(folded);
    pieces.append(piece);
}

}  // namespace

QStringList read_name_list(const QString& path) {
    return text::non_blank_lines(read_text_lf(path));
}

QStringList builtin_name_list() { return builtin_name_list(resource_path(NAME_LIST_FILE)); }

QStringList builtin_name_list(const QString& beside) {
    if (QFileInfo::exists(beside)) {
        try {
            // An empty list falls through to the compiled-in copy, just as a missing file does.
            if (QStringList names = read_name_list(beside); !names.isEmpty()) return names;
        } catch (const Failure&) {
            // An unreadable copy beside the program: the compiled-in one serves.
        }
    }
    QFile compiled(QStringLiteral(":/") + NAME_LIST_FILE);
    if (!compiled.open(QIODevice::ReadOnly)) return {};
    return text::non_blank_lines(QString::fromUtf8(compiled.readAll()));
}

NameStock::NameStock(const QStringList& list, text::RealTextFinder real) : list_(list), real_(std::move(real)) {
    QSet<QString> artists, titles;
    for (const QString& name : list) {
        list_names_.insert(text::folded_words(name));
        if (const auto parts = text::split_artist_title(name)) {
            add_once(artists_, artists, parts->artist.trimmed());
            add_once(titles_, titles, parts->title.trimmed());
        }
    }
}

void NameStock::mark_used(const QString& name) { used_.insert(text::folded_words(name)); }

// Hands the name out unless it went out already or shows a real text.
bool NameStock::take(const QString& name) {
    const QString folded = text::folded_words(name);
    if (used_.contains(folded) || real_.shows_real_text(name)) return false;
    used_.insert(folded);
    return true;
}

QString NameStock::next() {
    while (next_in_list_ < list_.size()) {
        // The cursor moves on before the check, so a refused name is not tried again.
        const QString& name = list_.at(next_in_list_++);
        if (take(name)) return name;
    }
    return invented();
}

QStringList NameStock::rest_of_list() {
    QStringList names;
    while (next_in_list_ < list_.size()) {
        const QString& name = list_.at(next_in_list_++);
        if (take(name)) names.append(name);
    }
    return names;
}

QString NameStock::invented() {
    // Widened before the multiplication so that a long list cannot overflow. Without a single
    // entry that splits, this is 0 and the loop is skipped.
    const qint64 pairs = qint64(artists_.size()) * titles_.size();
    // A round that gave no name at all means no pair can serve: stand-ins, which name nothing.
    while (pairs > 0 && (drawn_ < pairs || round_gave_)) {
        if (drawn_ == pairs) {
            ++round_;
            drawn_ = 0;
            moved_.clear();
            round_gave_ = false;
        }
        // Places below drawn_ are spent. With 4 pairs, a first k of 2 gives pair 2 and stores 0 at
        // place 2; if k is 2 again in the next draw, it gives pair 0, so no pair repeats within a
        // round.
        const qint64 k = rnd::integer(drawn_, pairs - 1);
        const qint64 pair = moved_.value(k, k);
        moved_.insert(k, moved_.value(drawn_, drawn_));
        ++drawn_;
        // The pair number encodes both indexes: with 3 titles, pair 7 is artist 2 with title 1.
        QString name = artists_.at(pair / titles_.size()) + text::ARTIST_TITLE_SEPARATOR + titles_.at(pair % titles_.size());
        // A list entry's own artist and title are no invented name, in any round.
        if (list_names_.contains(text::folded_words(name))) continue;
        // The names of round 1 are already in used_, so take() would refuse them without the
        // number.
        if (round_ > 1) name += QStringLiteral(" %1").arg(round_);
        if (take(name)) {
            round_gave_ = true;
            return name;
        }
    }
    for (;;) {
        const QString name = QStringLiteral("Stand-In %1 - Untitled %1").arg(++stand_ins_);
        if (!used_.contains(text::folded_words(name))) {
            mark_used(name);
            return name;
        }
    }
}

}  // namespace quillory
