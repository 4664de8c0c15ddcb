#include "core/history/playlist_rewrite.h"

#include "core/failure.h"
#include "core/history/history_reading.h"
#include "core/history/time_rewrite.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <queue>
#include <vector>

namespace quillory {

namespace {

// ---- renaming --------------------------------------------------------------------------
//
// Every searched text is FILE="value" or KEY="value". When no value holds a double quote,
// the text is best seen as gaps between its quotes: FILE="v" stands at gap k exactly when
// gap k ends with FILE= and gap k + 1 is v, and replacing it only sets gap k + 1 to the new
// value, leaving every quote in place. So an edit changes one gap, which can only change
// what stands at k (its value) and at k + 1 (whether its gap ends with FILE= or KEY=).
// Keeping, per searched text, the gaps where it stands in order makes each rename a lookup
// instead of a scan from the start, with results identical to the scan.

enum class Attr { none, file, key };

Attr attr_before(QStringView gap) {
    if (gap.endsWith(u"FILE=")) return Attr::file;
    if (gap.endsWith(u"KEY=")) return Attr::key;
    return Attr::none;
}

struct Edit {
    Attr attr;
    QString from;
    QString to;
};

QList<Edit> edits_of(const QList<TrackRename>& renames) {
    QList<Edit> edits;
    edits.reserve(renames.size() * 2);
    for (const TrackRename& r : renames) {
        edits.append({Attr::file, r.filename, escape_attribute(r.fake_file_name)});
        edits.append({Attr::key, r.key, r.new_key});
    }
    return edits;
}

QString quoted(Attr attr, const QString& value) {
    return (attr == Attr::file ? QStringLiteral("FILE=\"") : QStringLiteral("KEY=\"")) + value + QLatin1Char('"');
}

// The plain rule, for values that hold a double quote and so break the gap picture.
QString rename_by_scanning(QString text, const QList<Edit>& edits) {
    for (const Edit& e : edits) {
        const QString from = quoted(e.attr, e.from);
        if (const qsizetype at = text.indexOf(from); at >= 0) text.replace(at, from.size(), quoted(e.attr, e.to));
    }
    return text;
}

class QuoteGaps {
public:
    explicit QuoteGaps(QStringView text) : text_(text) {
        for (qsizetype i = text.indexOf(u'"'); i >= 0; i = text.indexOf(u'"', i + 1)) quotes_.push_back(i);
    }

    // Gaps that have a quote on both sides after them: where an attribute value can stand.
    qsizetype attribute_slots() const { return qsizetype(quotes_.size()) - 1; }

    QStringView gap(qsizetype k) const {
        if (const auto it = changed_.constFind(k); it != changed_.cend()) return *it;
        const qsizetype start = k == 0 ? 0 : quotes_[k - 1] + 1;
        const qsizetype end = k < qsizetype(quotes_.size()) ? quotes_[k] : text_.size();
        return text_.mid(start, end - start);
    }

    void set(qsizetype k, QStringView value) { changed_.insert(k, value); }

    QString text() const {
        std::vector<qsizetype> order(changed_.keyBegin(), changed_.keyEnd());
        std::sort(order.begin(), order.end());
        QString out;
        out.reserve(text_.size());
        qsizetype cursor = 0;
        for (const qsizetype k : order) {
            const qsizetype start = k == 0 ? 0 : quotes_[k - 1] + 1;
            out += text_.mid(cursor, start - cursor);
            out += changed_.value(k);
            cursor = k < qsizetype(quotes_.size()) ? quotes_[k] : text_.size();
        }
        out += text_.mid(cursor);
        return out;
    }

private:
    QStringView text_;
    std::vector<qsizetype> quotes_;
    QHash<qsizetype, QStringView> changed_;
};

// Where each searched text stands: the places found in the original text, in order, plus
// places that edits created. A place is checked when taken, as edits may have moved it away.
struct Places {
    std::vector<qsizetype> original;
    size_t next = 0;
    std::priority_queue<qsizetype, std::vector<qsizetype>, std::greater<>> created;
};

class Renamer {
public:
    Renamer(QStringView text, const QList<Edit>& edits) : gaps_(text) {
        for (const Edit& e : edits) {
            QHash<QStringView, int>& ids = ids_for(e.attr);
            if (!ids.contains(e.from)) {
                ids.insert(e.from, int(places_.size()));
                places_.emplace_back();
            }
        }
        for (qsizetype k = 0; k < gaps_.attribute_slots(); ++k) {
            const Attr attr = attr_before(gaps_.gap(k));
            if (attr == Attr::none) continue;
            if (const int id = id_of(attr, gaps_.gap(k + 1)); id >= 0) places_[id].original.push_back(k);
        }
    }

    void apply(const Edit& e) {
        Places& places = places_[id_of(e.attr, e.from)];
        const auto stands = [&](qsizetype k) {
            return attr_before(gaps_.gap(k)) == e.attr && gaps_.gap(k + 1) == e.from;
        };
        while (places.next < places.original.size() && !stands(places.original[places.next])) ++places.next;
        while (!places.created.empty() && !stands(places.created.top())) places.created.pop();
        const bool has_original = places.next < places.original.size();
        if (!has_original && places.created.empty()) return;
        qsizetype k;
        if (has_original && (places.created.empty() || places.original[places.next] < places.created.top())) {
            k = places.original[places.next++];
        } else {
            k = places.created.top();
            places.created.pop();
        }
        const Attr old_next_attr = attr_before(gaps_.gap(k + 1));
        gaps_.set(k + 1, e.to);
        note_created(k, e.attr);
        if (k + 1 < gaps_.attribute_slots()) {
            const Attr next_attr = attr_before(e.to);
            if (next_attr != old_next_attr && next_attr != Attr::none) note_created(k + 1, next_attr);
        }
    }

    QString text() const { return gaps_.text(); }

private:
    QHash<QStringView, int>& ids_for(Attr attr) { return attr == Attr::file ? file_ids_ : key_ids_; }

    int id_of(Attr attr, QStringView value) const {
        return (attr == Attr::file ? file_ids_ : key_ids_).value(value, -1);
    }

    void note_created(qsizetype k, Attr attr) {
        if (const int id = id_of(attr, gaps_.gap(k + 1)); id >= 0) places_[id].created.push(k);
    }

    QuoteGaps gaps_;
    QHash<QStringView, int> file_ids_;
    QHash<QStringView, int> key_ids_;
    std::vector<Places> places_;
};

// ---- playlist entries ------------------------------------------------------------------

QString synthetic_entry(const QString& key, qint64 deck, qint64 average, const QString& date, qint64 time) {
    return QStringLiteral("<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"") + key + QStringLiteral("\"></PRIMARYKEY>\n") +
           QStringLiteral("<EXTENDEDDATA DECK=\"") + QString::number(deck) + QStringLiteral("\" DURATION=\"") +
           QString::number(average) +
           QStringLiteral(".0\" EXTENDEDTYPE=\"HistoryData\" PLAYEDPUBLIC=\"1\" STARTDATE=\"") + date +
           QStringLiteral("\" STARTTIME=\"") + QString::number(time) + QStringLiteral("\"></EXTENDEDDATA>\n</ENTRY>\n");
}

QString synthetic_entries(QStringView section, const QList<TextSpan>& entries, const QStringList& extra_keys) {
    const QList<qint64> starts = start_times(section);
    const QList<double> lengths = durations(section);
    const qint64 average = lengths.isEmpty() ? 210 : average_duration(lengths);
    qint64 time = starts.isEmpty() ? 0 : starts.last();
    qint64 deck = 0;
    if (!entries.isEmpty()) {
        const std::optional<int> last_deck = entry_deck(section.mid(entries.last().start, entries.last().size()));
        if (!last_deck)
            throw Failure(QStringLiteral("the last playlist entry has no DECK number, so no entries can follow it"));
        deck = *last_deck;
    }
    const QString date = start_date(section).value_or(QStringLiteral("0"));
    QString added;
    for (const QString& key : extra_keys) {
        time = shift_time(time, average);
        deck = 1 - deck;
        added += synthetic_entry(key, deck, average, date, time);
    }
    return added;
}

// Sets ENTRIES="…" in every tag that begins with "<PLAYLIST" and one more character before it,
// which leaves the section's own "<PLAYLISTS>" alone.
QString with_entry_count(QStringView section, qsizetype count) {
    static const QRegularExpression marks(QStringLiteral(R"re(>|<PLAYLIST|ENTRIES=")re"));
    const qsizetype tag_length = QStringView(u"<PLAYLIST").size();
    const qsizetype attr_length = QStringView(u"ENTRIES=\"").size();
    QString out;
    out.reserve(section.size());
    qsizetype cursor = 0;
    qsizetype tag_start = -1;  // first "<PLAYLIST" since the last ">"
    auto it = marks.globalMatch(section);
    while (it.hasNext()) {
        const qsizetype at = it.next().capturedStart();
        const QChar c = section[at];
        if (c == u'>') {
            tag_start = -1;
        } else if (c == u'<') {
            if (tag_start < 0) tag_start = at;
        } else if (tag_start >= 0 && at > tag_start + tag_length) {
            const qsizetype value_start = at + attr_length;
            const qsizetype value_end = section.indexOf(u'"', value_start);
            if (value_end < 0) break;
            out += section.mid(cursor, value_start - cursor);
            out += QString::number(count);
            cursor = value_end;
        }
    }
    out += section.mid(cursor);
    return out;
}

}  // namespace

QString escape_attribute(const QString& plain) {
    QString out;
    out.reserve(plain.size());
    for (const QChar c : plain) {
        if (c == u'&') out += QLatin1String("&amp;");
        else if (c == u'"') out += QLatin1String("&quot;");
        else if (c == u'<') out += QLatin1String("&lt;");
        else out += c;
    }
    return out;
}

QString new_key(const QString& key, const QString& fake_file_name) {
    // Traktor always separates volume, folders and file with "/:". A key without it keeps
    // the folder part up to its last "/", if any, so the new key still names the link beside
    // the file; a bare name becomes the fake file name alone.
    qsizetype keep = key.lastIndexOf(QLatin1String("/:"));
    if (keep >= 0) keep += 2;
    else keep = key.lastIndexOf(QLatin1Char('/')) + 1;
    return key.left(keep) + escape_attribute(fake_file_name);
}

QString rename_tracks(const QString& content, const QList<TrackRename>& renames) {
    const QList<Edit> edits = edits_of(renames);
    const bool quote_free = std::none_of(edits.cbegin(), edits.cend(), [](const Edit& e) {
        return e.from.contains(QLatin1Char('"')) || e.to.contains(QLatin1Char('"'));
    });
    if (!quote_free) return rename_by_scanning(content, edits);
    Renamer renamer(content, edits);
    for (const Edit& e : edits) renamer.apply(e);
    return renamer.text();
}

QString _set_playlist_entries(const QString& content, int n, const QStringList& extra_keys) {
    const std::optional<TextSpan> span = playlist_section(content);
    if (!span) return content;
    n = std::max(n, 0);
    const QStringView section = QStringView(content).mid(span->start, span->size());
    const QList<TextSpan> entries = playlist_entries(section);
    const qsizetype actual = entries.size();
    QString changed;
    if (actual > n) {
        changed += section.left(entries[n].start);
        changed += section.mid(entries.last().end);
    } else if (!extra_keys.isEmpty()) {
        const QString added = synthetic_entries(section, entries, extra_keys);
        const qsizetype close = section.indexOf(u"</PLAYLIST>");
        changed += section.left(close < 0 ? section.size() : close);
        if (close >= 0) {
            changed += added;
            changed += section.mid(close);
        }
    } else {
        changed = section.toString();
    }
    const qsizetype final_count = extra_keys.isEmpty() ? std::min<qsizetype>(n, actual) : n;
    return content.left(span->start) + with_entry_count(changed, final_count) + content.mid(span->end);
}

}  // namespace quillory
