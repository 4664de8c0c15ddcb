#include "core/history/playlist_rewrite.h"

#include "core/failure.h"
#include "core/history/history_reading.h"
#include "core/history/time_rewrite.h"
#include "core/text/artist_title.h"

#include <QHash>
#include <QSet>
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

// Called for every gap of the text, hence the plain comparison.
bool ends_with(QStringView gap, QStringView tail) {
    return gap.size() >= tail.size() && std::equal(tail.begin(), tail.end(), gap.end() - tail.size());
}

Attr attr_before(QStringView gap) {
    if (ends_with(gap, u"FILE=")) return Attr::file;
    if (ends_with(gap, u"KEY=")) return Attr::key;
    return Attr::none;
}

struct Edit {
    Attr attr;
    QString from;
    QString to;
    qsizetype at = -1;  // where the value to rename stands in the text, when known; else the first found
};

// A FILE rename goes to the collection entry whose location is the play's key, so that a file
// name shared by two folders renames the entry of the play's own folder; only a key without
// such an entry takes the first FILE="…" found.
QList<Edit> edits_of(QStringView text, const QList<TrackRename>& renames) {
    QHash<QString, qsizetype> file_at;
    for (const CollectionEntry& entry : collection_entries(text))
        if (entry.file && !file_at.contains(entry.key)) file_at.insert(entry.key, entry.file->start);
    QList<Edit> edits;
    edits.reserve(renames.size() * 2);
    for (const TrackRename& r : renames) {
        qsizetype at = file_at.value(r.key, -1);
        if (at >= 0 && text.mid(at, r.filename.size() + 1) != QString(r.filename + QLatin1Char('"'))) at = -1;
        edits.append({Attr::file, r.filename, escape_attribute(r.fake_file_name), at});
        edits.append({Attr::key, r.key, r.new_key});
    }
    return edits;
}

constexpr qsizetype FILE_PREFIX = 6;  // FILE="

QString quoted(Attr attr, const QString& value) {
    return (attr == Attr::file ? QStringLiteral("FILE=\"") : QStringLiteral("KEY=\"")) + value + QLatin1Char('"');
}

// The plain rule, for values that hold a double quote and so break the gap picture. Values
// known by place are followed through the edits before them; one that an edit overlaps is gone.
QString rename_by_scanning(QString text, const QList<Edit>& edits) {
    std::vector<qsizetype> starts;  // of each known place's FILE=" in the text as it is now
    for (const Edit& e : edits) starts.push_back(e.at < 0 ? -1 : e.at - FILE_PREFIX);
    for (qsizetype j = 0; j < edits.size(); ++j) {
        const Edit& e = edits[j];
        const QString from = quoted(e.attr, e.from);
        qsizetype at = -1;
        if (e.at < 0) at = text.indexOf(from);
        else if (starts[j] >= 0 && QStringView(text).sliced(starts[j]).startsWith(from)) at = starts[j];
        if (at < 0) continue;
        const QString to = quoted(e.attr, e.to);
        text.replace(at, from.size(), to);
        for (qsizetype& start : starts) {
            if (start < 0 || start + FILE_PREFIX <= at) continue;
            start = start >= at + from.size() ? start + to.size() - from.size() : -1;
        }
    }
    return text;
}

class QuoteGaps {
public:
    // Calls visit(k, gap) for each gap that a quote closes, while that stretch of text is at hand.
    template <typename Visit>
    void scan(QStringView text, Visit&& visit) {
        text_ = text;
        qsizetype start = 0;
        for (qsizetype i = text.indexOf(u'"'); i >= 0; i = text.indexOf(u'"', i + 1)) {
            visit(qsizetype(quotes_.size()), text.mid(start, i - start));
            quotes_.push_back(i);
            start = i + 1;
        }
    }

    // The gap that the quote at position at of the text closes.
    qsizetype closed_by(qsizetype at) const {
        return std::lower_bound(quotes_.begin(), quotes_.end(), at) - quotes_.begin();
    }

    // Gaps that have a quote on both sides after them: where an attribute value can stand.
    qsizetype attribute_slots() const { return qsizetype(quotes_.size()) - 1; }

    QStringView original_gap(qsizetype k) const {
        const qsizetype start = k == 0 ? 0 : quotes_[k - 1] + 1;
        const qsizetype end = k < qsizetype(quotes_.size()) ? quotes_[k] : text_.size();
        return text_.mid(start, end - start);
    }

    QStringView gap(qsizetype k) const {
        if (const auto it = changed_.constFind(k); it != changed_.cend()) return *it;
        return original_gap(k);
    }

    void set(qsizetype k, QStringView value) { changed_.insert(k, value); }

    QString text() const {
        std::vector<qsizetype> order(changed_.keyBegin(), changed_.keyEnd());
        std::sort(order.begin(), order.end());
        qsizetype size = text_.size();
        for (const qsizetype k : order) size += changed_.value(k).size() - original_gap(k).size();
        QString out;
        out.reserve(size);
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
    qsizetype next = 0;  // into Renamer::original_, up to end
    qsizetype end = 0;
    std::priority_queue<qsizetype, std::vector<qsizetype>, std::greater<>> created;
};

class Renamer {
public:
    Renamer(QStringView text, const QList<Edit>& edits) : edits_(edits) {
        file_ids_.reserve(edits.size() / 2);
        key_ids_.reserve(edits.size() / 2);
        for (const Edit& e : edits) {
            QHash<QStringView, int>& ids = e.attr == Attr::file ? file_ids_ : key_ids_;
            if (!ids.contains(e.from)) ids.insert(e.from, int(ids_count_++));
            from_id_.push_back(id_of(e.attr, e.from));
        }
        for (const Edit& e : edits) to_id_.push_back(id_of(e.attr, e.to));

        // One pass over the text, then the places grouped by searched text, keeping their order.
        std::vector<std::pair<int, qsizetype>> found;
        Attr before = Attr::none;  // what the previous gap ends with
        gaps_.scan(text, [&](qsizetype k, QStringView gap) {
            if (before != Attr::none)
                if (const int id = id_of(before, gap); id >= 0) found.emplace_back(id, k - 1);
            before = attr_before(gap);
        });
        places_.resize(ids_count_);
        for (const auto& [id, k] : found) ++places_[id].end;
        qsizetype start = 0;
        for (Places& p : places_) {
            p.next = start;
            start += p.end;
            p.end = p.next;
        }
        original_.resize(found.size());
        for (const auto& [id, k] : found) original_[places_[id].end++] = k;
    }

    void apply(qsizetype j) {
        const Edit& e = edits_[j];
        Places& places = places_[from_id_[j]];
        const auto stands = [&](qsizetype k) {
            return attr_before(gaps_.gap(k)) == e.attr && gaps_.gap(k + 1) == e.from;
        };
        qsizetype k;
        if (e.at >= 0) {
            // A value known by place may have been renamed since; it is then left alone.
            k = gaps_.closed_by(e.at - 1);
            if (!stands(k)) return;
        } else {
            while (places.next < places.end && !stands(original_[places.next])) ++places.next;
            while (!places.created.empty() && !stands(places.created.top())) places.created.pop();
            const bool has_original = places.next < places.end;
            if (!has_original && places.created.empty()) return;
            if (has_original && (places.created.empty() || original_[places.next] < places.created.top())) {
                k = original_[places.next++];
            } else {
                k = places.created.top();
                places.created.pop();
            }
        }
        gaps_.set(k + 1, e.to);
        if (to_id_[j] >= 0) places_[to_id_[j]].created.push(k);
        // The new value may end with FILE= or KEY= where the old one did not, or the other way.
        const Attr next_attr = attr_before(e.to);
        if (next_attr != attr_before(e.from) && next_attr != Attr::none && k + 1 < gaps_.attribute_slots())
            if (const int id = id_of(next_attr, gaps_.gap(k + 2)); id >= 0) places_[id].created.push(k + 1);
    }

    QString text() const { return gaps_.text(); }

private:
    int id_of(Attr attr, QStringView value) const {
        return (attr == Attr::file ? file_ids_ : key_ids_).value(value, -1);
    }

    const QList<Edit>& edits_;
    QHash<QStringView, int> file_ids_;
    QHash<QStringView, int> key_ids_;
    qsizetype ids_count_ = 0;
    std::vector<int> from_id_;
    std::vector<int> to_id_;
    QuoteGaps gaps_;
    std::vector<qsizetype> original_;
    std::vector<Places> places_;
};

// ---- playlist entries ------------------------------------------------------------------

constexpr qint64 DAY_SECONDS = 86400;

QString synthetic_entry(const QString& key, const QString& type, qint64 deck, qint64 average, const QString& date,
                        qint64 time) {
    return QStringLiteral("<ENTRY><PRIMARYKEY TYPE=\"") + type + QStringLiteral("\" KEY=\"") + key +
           QStringLiteral("\"></PRIMARYKEY>\n") +
           QStringLiteral("<EXTENDEDDATA DECK=\"") + QString::number(deck) + QStringLiteral("\" DURATION=\"") +
           QString::number(average) +
           QStringLiteral(".0\" EXTENDEDTYPE=\"HistoryData\" PLAYEDPUBLIC=\"1\" STARTDATE=\"") + date +
           QStringLiteral("\" STARTTIME=\"") + QString::number(time) + QStringLiteral("\"></EXTENDEDDATA>\n</ENTRY>\n");
}

QString synthetic_entries(QStringView section, const QList<TextSpan>& entries, const QStringList& extra_keys,
                          const QList<PlayType>& extra_types) {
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
    // Added plays go on from the last play's date, a day later each time they pass midnight,
    // so that a player sorting by date keeps them after it.
    std::optional<QString> last_date;
    if (!entries.isEmpty()) last_date = start_date(section.mid(entries.last().start, entries.last().size()));
    QString date = last_date ? *last_date : start_date(section).value_or(QStringLiteral("0"));
    time = wrap_day(time);
    QString added;
    for (qsizetype i = 0; i < extra_keys.size(); ++i) {
        const qint64 later = time + average % DAY_SECONDS;
        date = days_after(date, average / DAY_SECONDS + later / DAY_SECONDS);
        time = later % DAY_SECONDS;
        deck = 1 - deck;
        const QString type = play_type_text(i < extra_types.size() ? extra_types.at(i) : PlayType::track);
        added += synthetic_entry(extra_keys.at(i), type, deck, average, date, time);
    }
    return added;
}

// Sets ENTRIES="…" wherever it follows "<PLAYLIST" and at least one more character inside the
// same tag: the playlist tags, never the section's own "<PLAYLISTS>".
void append_with_entry_count(QString& out, QStringView section, qsizetype count) {
    const QStringView tag = u"<PLAYLIST";
    const QStringView attr = u"ENTRIES=\"";
    qsizetype cursor = 0;
    for (qsizetype at = section.indexOf(tag); at >= 0;) {
        const qsizetype gt = tag_end(section, at + tag.size());
        const QStringView stretch = section.left(gt < 0 ? section.size() : gt);
        for (qsizetype e = stretch.indexOf(attr, at + tag.size() + 1); e >= 0; e = stretch.indexOf(attr, cursor + 1)) {
            const qsizetype value = e + attr.size();
            const qsizetype quote = section.indexOf(u'"', value);
            if (quote < 0) break;
            out += section.mid(cursor, value - cursor);
            out += QString::number(count);
            cursor = quote;
        }
        if (gt < 0) break;
        at = section.indexOf(tag, std::max(gt, cursor));
    }
    out += section.mid(cursor);
}

// The elements of a collection entry whose attributes describe the file beyond its title and artist.
constexpr QStringView DETAIL_TAGS[] = {u"ALBUM", u"INFO"};

// Every NAME="value" of the tag [start, end) of text, in order; stops at anything else.
void add_attributes(QStringView text, qsizetype start, qsizetype end, QStringView tag, QList<TagAttribute>& out) {
    qsizetype i = start;
    for (;;) {
        const qsizetype space = i;
        while (i < end && text[i].isSpace()) ++i;
        if (i == space) return;  // an attribute follows white space
        const qsizetype name = i;
        while (i < end && text[i] != u'=' && !text[i].isSpace() && text[i] != u'>' && text[i] != u'/') ++i;
        if (i == name || i + 1 >= end || text[i] != u'=' || text[i + 1] != u'"') return;
        const qsizetype value = i + 2;
        const qsizetype quote = text.indexOf(u'"', value);
        if (quote < 0 || quote >= end) return;
        out.append({tag, text.mid(name, i - name).toString(), TextSpan{space, quote + 1}, TextSpan{value, quote}});
        i = quote + 1;
    }
}

}  // namespace

QList<TagAttribute> detail_attributes(QStringView content, const CollectionEntry& entry) {
    QList<TagAttribute> found;
    const QStringView element = content.first(entry.element.end);
    for (const QStringView tag : DETAIL_TAGS) {
        const QString open = QLatin1Char('<') + tag.toString();
        qsizetype at = element.indexOf(open, entry.start_tag.end);
        // "<INFO" must not be read inside a longer tag name.
        while (at >= 0 && at + open.size() < element.size() && !element[at + open.size()].isSpace())
            at = element.indexOf(open, at + 1);
        if (at < 0) continue;
        const qsizetype gt = tag_end(element, at);
        if (gt >= 0) add_attributes(element, at + open.size(), gt, tag, found);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.whole.start < b.whole.start; });
    return found;
}

bool is_identifying(const TagAttribute& attribute) {
    static const QSet<QString> info = {QStringLiteral("LABEL"), QStringLiteral("REMIXER"), QStringLiteral("PRODUCER"),
                                       QStringLiteral("MIX"), QStringLiteral("CATALOG_NO"), QStringLiteral("COMMENT")};
    return attribute.tag == u"ALBUM" ? attribute.name == u"TITLE" : info.contains(attribute.name);
}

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

QString rename_tracks(const QString& content, const QList<TrackRename>& renames) {
    const QList<Edit> edits = edits_of(content, renames);
    const bool quote_free = std::none_of(edits.cbegin(), edits.cend(), [](const Edit& e) {
        return e.from.contains(QLatin1Char('"')) || e.to.contains(QLatin1Char('"'));
    });
    if (!quote_free) return rename_by_scanning(content, edits);
    Renamer renamer(content, edits);
    for (qsizetype j = 0; j < edits.size(); ++j) renamer.apply(j);
    return renamer.text();
}

QString _set_playlist_entries(const QString& content, int n, const QStringList& extra_keys,
                              const QList<PlayType>& extra_types) {
    const std::optional<TextSpan> span = playlist_section(content);
    if (!span) return content;
    n = std::max(n, 0);
    const QStringView section = QStringView(content).mid(span->start, span->size());
    const QList<TextSpan> entries = playlist_entries(section);
    // The cut counts plays, so the mockup keeps exactly n of them; entries of other shapes
    // before the cut stay and are counted, so ENTRIES matches what the playlist holds.
    qsizetype plays = 0;
    qsizetype cut = -1;  // index of the first entry that goes
    for (qsizetype i = 0; i < entries.size() && cut < 0; ++i) {
        if (!is_play_entry(section.mid(entries[i].start, entries[i].size()))) continue;
        if (plays++ == n) cut = i;
    }
    QString changed;  // the section once entries are cut or added
    QStringView new_section = section;
    qsizetype final_count = entries.size();
    if (cut >= 0) {
        changed += section.left(entries[cut].start);
        changed += section.mid(entries.last().end);
        new_section = changed;
        final_count = cut;
    } else if (!extra_keys.isEmpty()) {
        const QString added = synthetic_entries(section, entries, extra_keys, extra_types);
        if (const qsizetype close = section.indexOf(u"</PLAYLIST>"); close >= 0) {
            changed.reserve(section.size() + added.size());
            changed += section.left(close);
            changed += added;
            changed += section.mid(close);
            new_section = changed;
            final_count += extra_keys.size();
        }
    }
    QString out;
    out.reserve(content.size() - section.size() + new_section.size() + 32);
    out += QStringView(content).left(span->start);
    append_with_entry_count(out, new_section, final_count);
    out += QStringView(content).mid(span->end);
    return out;
}

QString set_collection_tags(const QString& content, const QHash<QString, QString>& fake_names,
                            const text::RealTextFinder& real, bool leave_out_cover_art) {
    QString out;
    qsizetype cursor = 0;
    // Replaces [at, at + length) of the content; edits come in ascending order.
    const auto edit = [&](qsizetype at, qsizetype length, const QString& text) {
        out += QStringView(content).mid(cursor, at - cursor);
        out += text;
        cursor = at + length;
    };
    const auto attribute = [](QLatin1String name, const QString& value) {
        return name + QLatin1String("=\"") + escape_attribute(value) + QLatin1Char('"');
    };
    for (const CollectionEntry& entry : collection_entries(content)) {
        const auto it = fake_names.constFind(entry.key);
        if (it == fake_names.cend()) continue;
        const auto parts = text::split_artist_title(*it);
        const QString artist = parts ? parts->artist : QString();
        const QString title = parts ? parts->title : *it;
        const std::optional<TextSpan>& t = entry.title;
        const std::optional<TextSpan>& a = entry.artist;
        // A missing attribute is added beside the other one (Traktor writes TITLE, then
        // ARTIST), or at the end of the tag, so a player shows no real name from elsewhere.
        const QString new_artist = artist.isEmpty() ? QString() : QLatin1Char(' ') + attribute(QLatin1String("ARTIST"), artist);
        if (t && a) {
            const bool title_first = t->start < a->start;
            edit((title_first ? t : a)->start, (title_first ? t : a)->size(), escape_attribute(title_first ? title : artist));
            edit((title_first ? a : t)->start, (title_first ? a : t)->size(), escape_attribute(title_first ? artist : title));
        } else if (t) {
            edit(t->start, t->size(), escape_attribute(title));
            edit(t->end + 1, 0, new_artist);
        } else if (a) {
            edit(a->start - QStringView(u"ARTIST=\"").size(), 0, attribute(QLatin1String("TITLE"), title) + QLatin1Char(' '));
            edit(a->start, a->size(), escape_attribute(artist));
        } else {
            edit(entry.start_tag.end - 1, 0, QLatin1Char(' ') + attribute(QLatin1String("TITLE"), title) + new_artist);
        }
        for (const TagAttribute& detail : detail_attributes(content, entry)) {
            const QStringView value = QStringView(content).mid(detail.value.start, detail.value.size());
            const bool cover = leave_out_cover_art && detail.tag == u"INFO" && detail.name == QLatin1String("COVERARTID");
            if (cover || is_identifying(detail) || real.shows_real_text(xml_unescape(value)))
                edit(detail.whole.start, detail.whole.size(), {});
        }
    }
    if (cursor == 0) return content;
    out += QStringView(content).mid(cursor);
    return out;
}

QString relocate_collection_entries(const QString& content, const QSet<QString>& keys, const KeyFolder& folder) {
    QString out;
    qsizetype cursor = 0;
    for (const CollectionEntry& entry : collection_entries(content)) {
        if (!entry.volume || !entry.dir || !keys.contains(xml_unescape(entry.key))) continue;
        // Traktor writes DIR before VOLUME; either order is taken.
        std::pair<TextSpan, const QString*> values[] = {{*entry.volume, &folder.volume}, {*entry.dir, &folder.dir}};
        if (values[1].first.start < values[0].first.start) std::swap(values[0], values[1]);
        for (const auto& [span, value] : values) {
            out += QStringView(content).mid(cursor, span.start - cursor);
            out += *value;
            cursor = span.end;
        }
    }
    if (cursor == 0) return content;
    out += QStringView(content).mid(cursor);
    return out;
}

namespace {

// The collection's own ENTRIES (if any) set to the entries it holds.
QString with_collection_count(const QString& content) {
    const QStringView text(content);
    const qsizetype open = text.indexOf(u"<COLLECTION");
    if (open < 0) return content;
    qsizetype close = text.indexOf(u"</COLLECTION>", open);
    if (close < 0) close = text.size();
    const qsizetype held = text.sliced(open, close - open).count(u"<ENTRY ");
    const qsizetype gt = tag_end(text, open);
    const std::optional<TextSpan> count =
        gt < 0 ? std::nullopt : tag_attribute(text, TextSpan{open, gt + 1}, u"ENTRIES=\"");
    // Only a count is replaced: a value that runs on (a quote missing) holds the text after it.
    if (!count) return content;
    const QStringView value = text.sliced(count->start, count->size());
    if (value.isEmpty() || std::any_of(value.begin(), value.end(), [](QChar c) { return c < u'0' || c > u'9'; }))
        return content;
    QString out;
    out.reserve(content.size() + 8);
    out += text.first(count->start);
    out += QString::number(held);
    out += text.sliced(count->end);
    return out;
}

}  // namespace

QString add_collection_entries(const QString& content, const QList<EntryCopy>& copies) {
    if (copies.isEmpty()) return content;
    QHash<QString, QList<const EntryCopy*>> by_key;
    for (const EntryCopy& copy : copies) by_key[copy.key].append(&copy);
    const QStringView text(content);
    QString out;
    out.reserve(content.size() + copies.size() * 1024);
    qsizetype cursor = 0;
    for (const CollectionEntry& entry : collection_entries(text)) {
        const auto it = by_key.find(entry.key);
        if (it == by_key.end() || !entry.file) continue;
        // Each copy on a line of its own, indented as the entry is.
        qsizetype line = entry.element.start;
        while (line > 0 && text[line - 1].isSpace()) --line;
        const QStringView indent = text.sliced(line, entry.element.start - line);
        out += text.sliced(cursor, entry.element.end - cursor);
        for (const EntryCopy* copy : *it) {
            out += indent.isEmpty() ? QStringView(u"\n") : indent;
            out += text.sliced(entry.element.start, entry.file->start - entry.element.start);
            out += escape_attribute(copy->file_name);
            out += text.sliced(entry.file->end, entry.element.end - entry.file->end);
        }
        cursor = entry.element.end;
        by_key.erase(it);  // a file's first entry is the one its plays find
    }
    if (cursor == 0) return content;
    out += text.sliced(cursor);
    return with_collection_count(out);
}

QString keep_collection_entries(const QString& content, const QSet<QString>& played_keys) {
    const QStringView text(content);
    QList<TextSpan> gone;
    for (const CollectionEntry& entry : collection_entries(text)) {
        if (played_keys.contains(entry.key)) continue;
        qsizetype end = entry.element.end;
        while (end < text.size() && text[end].isSpace()) ++end;
        gone.append({entry.element.start, end});
    }
    if (gone.isEmpty()) return content;
    QString out;
    out.reserve(content.size());
    qsizetype cursor = 0;
    for (const TextSpan& span : gone) {
        out += text.sliced(cursor, span.start - cursor);
        cursor = span.end;
    }
    out += text.sliced(cursor);
    return with_collection_count(out);
}

}  // namespace quillory
