/*
 * Finds plays, collection entries, start times, durations and file name stamps by searching for
 * literal text and patterns. Plays are located first; only when one of them is streamed is the
 * collection read as well, to give it a name. The collection and playlist scans step over quoted
 * attribute values through one shared helper, and the number readers share one loop that hands
 * each value to a callback. Views and spans point into the caller's text, so they hold only while
 * that text lives unchanged.
 */
#include "core/history/history_reading.h"

#include "core/failure.h"
#include "core/text/text.h"
#include "core/text/utf8_file.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace quillory {

namespace {

// Traktor's digits are ASCII, but the readers accept any Unicode decimal digit, as the
// patterns do; the value saturates instead of overflowing on absurdly long numbers.
qint64 digits_value(QStringView digits) {
    constexpr qint64 cap = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    // Whole code points are needed because some decimal digits lie outside the 16-bit range, and
    // half a surrogate pair has no digit value.
    for (const char32_t cp : digits.toUcs4()) {
        const int d = QChar::digitValue(cp);
        if (d < 0) continue;
        // The test comes before the multiplication, so the sum cannot overflow. Once the value is
        // at the cap, a further digit leaves it there.
        value = value > (cap - d) / 10 ? cap : value * 10 + d;
    }
    return value;
}

// A value of digits and points is a number when it has at most one point and a digit.
std::optional<double> decimal_value(QStringView value) {
    QString ascii;
    ascii.reserve(value.size());
    int points = 0;
    bool digit = false;
    for (const char32_t cp : value.toUcs4()) {
        if (cp == U'.') {
            ++points;
            ascii += QLatin1Char('.');
        } else if (const int d = QChar::digitValue(cp); d >= 0) {
            digit = true;
            ascii += QLatin1Char(char('0' + d));
        }
    }
    if (points > 1 || !digit) return std::nullopt;
    // toDouble gives infinity on overflow, which the callers reject when they truncate.
    return ascii.toDouble();
}

// A Unicode decimal digit (what \d means with Unicode properties) at text[i]; sets the
// index after it.
bool digit_at(QStringView text, qsizetype i, qsizetype* next) {
    const char16_t c = text[i].unicode();
    if (c >= u'0' && c <= u'9') {
        *next = i + 1;
        return true;
    }
    // The caller passes its own running index as next, so next may change only on success; on
    // failure the index must still stand on the character that ended the digits.
    qsizetype after = 0;
    if (QChar::category(text::code_point_at(text, i, &after)) != QChar::Number_DecimalDigit) return false;
    *next = after;
    return true;
}

// Calls fn with the value of each NAME="value" whose value is one or more digits (and points,
// when allowed), left to right, until fn returns false.
template <typename Fn>
void for_each_number(QStringView text, QStringView name, bool points, Fn&& fn) {
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(name, from);
        if (at < 0) return;
        const qsizetype start = at + name.size();
        qsizetype i = start;
        while (i < text.size()) {
            if (points && text[i] == u'.') ++i;
            else if (!digit_at(text, i, &i)) break;
        }
        // The digits must run right up to the closing quote: DURATION="12s" and an empty value are
        // both passed over without a call to fn. The span covers the value without its quotes.
        if (i > start && i < text.size() && text[i] == u'"') {
            if (!fn(text.mid(start, i - start), TextSpan{start, i})) return;
            from = i + 1;
        } else {
            // Only the name's first character is left behind, so a name that begins inside the
            // rejected stretch is still found.
            from = at + 1;
        }
    }
}

constexpr QStringView START_TIME = u"STARTTIME=\"";

// The digits are Unicode digits; the letters match without regard to case unless told otherwise.
const QRegularExpression& stamp_re(Qt::CaseSensitivity cs) {
    static const QString pattern = QStringLiteral(R"re(history_(\d{4})y(\d{2})m(\d{2})d_(\d{2})h(\d{2})m(\d{2})s)re");
    static const QRegularExpression with_case(pattern, QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression without_case(
        pattern, QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption);
    return cs == Qt::CaseSensitive ? with_case : without_case;
}

// Captures 1 to 6 follow the order of the groups in the pattern. Start and length cover the whole
// stamp from "history_" on, so a caller can replace it in place.
HistoryStamp stamp_of(const QRegularExpressionMatch& m) {
    return HistoryStamp{m.captured(1), m.captured(2), m.captured(3), m.captured(4),
                        m.captured(5), m.captured(6), m.capturedStart(0), m.capturedLength(0)};
}

}  // namespace

QString volume_root() {
    // Read anew on each call; a variable set to nothing counts as not set.
    const QString root = qEnvironmentVariable("QUILLORY_VOLUME_ROOT");
    return root.isEmpty() ? QStringLiteral("/Volumes") : root;
}

QString read_history_file(const QString& path) { return read_text_lf(path); }

namespace {

constexpr QStringView PLAY_HEAD = u"<ENTRY><PRIMARYKEY TYPE=\"";
// The streamed kind has no row because it is written as TRACK too; play_type tells it apart by its
// key.
constexpr std::pair<QStringView, PlayType> PLAY_TYPES[] = {{u"TRACK", PlayType::track}, {u"STEM", PlayType::stem}};
constexpr QStringView PLAY_KEY = u"\" KEY=\"";

// The type of a play whose entry starts at text[at], and where its key begins.
std::optional<std::pair<QStringView, qsizetype>> play_at(QStringView text, qsizetype at) {
    // The caller has already found PLAY_HEAD at this index. mid gives an empty view past the end
    // of the text, so a cut-off entry simply fails to match.
    const qsizetype type_start = at + PLAY_HEAD.size();
    for (const auto& [type, kind] : PLAY_TYPES) {
        // PLAY_KEY begins with the quote that closes TYPE, so "TRACKS" does not pass for "TRACK".
        // The index returned is that of the key's first character.
        if (text.mid(type_start).startsWith(type) && text.mid(type_start + type.size()).startsWith(PLAY_KEY))
            return std::pair{type, type_start + type.size() + PLAY_KEY.size()};
    }
    return std::nullopt;
}

}  // namespace

QString play_type_text(PlayType type) { return type == PlayType::stem ? QStringLiteral("STEM") : QStringLiteral("TRACK"); }

std::optional<PlayType> play_type(QStringView type, QStringView key) {
    for (const auto& [text, kind] : PLAY_TYPES) {
        if (type != text) continue;
        // Only a TRACK can turn into a streamed play; a STEM keeps its kind whatever its key looks
        // like.
        return kind == PlayType::track && TraktorKey::is_address(key) ? PlayType::streamed : kind;
    }
    return std::nullopt;
}

QList<PlayView> history_plays(QStringView content, int n) {
    QList<PlayView> plays;
    qsizetype from = 0;
    // An n of zero or less gives an empty list.
    while (plays.size() < n) {
        const qsizetype at = content.indexOf(PLAY_HEAD, from);
        if (at < 0) break;
        const auto play = play_at(content, at);
        if (!play) {
            from = at + 1;
            continue;
        }
        const qsizetype start = play->second;
        const qsizetype quote = content.indexOf(u'"', start);
        if (quote < 0) break;  // no later entry can close its key either
        // An empty key makes no play and does not count towards n, in step with is_play_entry.
        if (quote == start) {
            from = at + 1;
            continue;
        }
        const QStringView key = content.sliced(start, quote - start);
        // play_at took the type from the same table that play_type searches, so the optional is
        // filled here.
        plays.append({*play_type(play->first, key), key});
        from = quote + 1;
    }
    return plays;
}

QList<HistoryTrack> get_history_tracks(QStringView content, int n) {
    QList<HistoryTrack> tracks;
    bool streamed = false;
    for (const PlayView& play : history_plays(content, n)) {
        TraktorKey key(play.key.toString());
        streamed = streamed || key.is_streamed();
        // Braces evaluate their items from left to right, so both names are taken from the key
        // before it is moved away. Reordering the fields of HistoryTrack would break this.
        tracks.append({key.display_name(), key.file_name().toString(), std::move(key), play.type});
    }
    if (!streamed) return tracks;
    // A streamed track has no file name to show: its collection entry names it.
    QHash<QStringView, const CollectionEntry*> by_address;
    // This list must outlive by_address and stay unchanged: the hash's keys are views of the
    // entries' strings and its values point at the entries.
    const QList<CollectionEntry> collection = collection_entries(content);
    // When several entries share a key, the first in the file gives the name.
    for (const CollectionEntry& entry : collection)
        if (!by_address.contains(entry.key)) by_address.insert(entry.key, &entry);
    const auto value = [&content](const std::optional<TextSpan>& span) {
        return span ? content.mid(span->start, span->size()) : QStringView();
    };
    for (HistoryTrack& track : tracks) {
        if (!track.key.is_streamed()) continue;
        // A streamed play without a collection entry keeps the name it was given above.
        if (const CollectionEntry* entry = by_address.value(track.key.text()))
            track.name = track.key.display_name(value(entry->artist), value(entry->title));
    }
    return tracks;
}

bool is_play_entry(QStringView entry) {
    if (!entry.startsWith(PLAY_HEAD)) return false;
    const auto play = play_at(entry, 0);
    // One comparison covers two refusals: -1 when the key never closes, and the key's own start
    // when it is empty.
    return play && entry.indexOf(u'"', play->second) > play->second;  // a key of one or more characters
}

QString xml_unescape(QStringView text) { return text::xml_unescape(text); }

namespace {

// When text[i] is the "=" of an attribute, the index of the quote that closes its value (the
// end of the text when none does); else i.
qsizetype past_value(QStringView text, qsizetype i) {
    // For a character other than "=" the index comes back as it was, so a caller that adds 1 moves
    // on by a single character.
    if (text[i] != u'=') return i;
    qsizetype quote = i + 1;
    while (quote < text.size() && text[quote].isSpace()) ++quote;
    if (quote >= text.size() || (text[quote] != u'"' && text[quote] != u'\'')) return i;
    const qsizetype close = text.indexOf(text[quote], quote + 1);
    // For COMMENT="->Risingson" this is the index of the last quote, which hides the ">" inside.
    // An unclosed value gives the text's size, and the caller's loop then ends.
    return close < 0 ? text.size() : close;
}

}  // namespace

qsizetype tag_end(QStringView text, qsizetype start) {
    for (qsizetype i = start; i < text.size(); i = past_value(text, i) + 1)
        if (text[i] == u'>') return i;
    return -1;
}

namespace {

// The values of several attributes of one tag, found in one pass over it: each the first
// that a name (ending in its opening quote) leads in outside the values.
template <std::size_t N>
std::array<std::optional<TextSpan>, N> tag_attributes(QStringView text, TextSpan tag,
                                                      const std::array<QStringView, N>& names) {
    std::array<std::optional<TextSpan>, N> found;
    std::size_t left = N;
    const QStringView inside = text.mid(tag.start, tag.size());
    // Only outside the values: one may read " TITLE=" too.
    for (qsizetype at = 1; left > 0 && at < inside.size(); at = past_value(inside, at) + 1) {
        // A name counts only after white space, which is why the loop starts at 1: index 0 has no
        // character before it.
        if (!inside[at - 1].isSpace()) continue;
        const QStringView rest = inside.sliced(at);
        for (std::size_t k = 0; k < N; ++k) {
            // An attribute already found is skipped, so the first of two with the same name wins.
            if (found[k] || !rest.startsWith(names[k])) continue;
            const qsizetype value = at + names[k].size();
            const qsizetype quote = inside.indexOf(u'"', value);
            // A value that never closes ends the tag's attributes.
            if (quote < 0) return found;
            // The search ran inside the tag; adding tag.start makes the span fit the whole text
            // again.
            found[k] = TextSpan{tag.start + value, tag.start + quote};
            --left;
        }
    }
    return found;
}

}  // namespace

std::optional<TextSpan> tag_attribute(QStringView text, TextSpan tag, QStringView name) {
    return tag_attributes<1>(text, tag, {name})[0];
}

QList<CollectionEntry> collection_entries(QStringView content) {
    QList<CollectionEntry> entries;
    const qsizetype open = content.indexOf(u"<COLLECTION");
    if (open < 0) return entries;
    qsizetype close = content.indexOf(u"</COLLECTION>", open);
    if (close < 0) close = content.size();
    // Cut at the end only, so indexes in this view are also indexes in content and the spans
    // returned fit the caller's text.
    const QStringView collection = content.first(close);
    const auto value = [&](const std::optional<TextSpan>& span) {
        return span ? collection.mid(span->start, span->size()).toString() : QString();
    };
    for (qsizetype at = collection.indexOf(u"<ENTRY ", open); at >= 0;) {
        const qsizetype gt = tag_end(collection, at);
        if (gt < 0) break;
        const TextSpan start_tag{at, gt + 1};
        // Searched from the end of the start tag, so that "<ENTRY " inside one of its attribute
        // values is not taken for the next entry.
        const qsizetype next = collection.indexOf(u"<ENTRY ", gt);
        const QStringView close_tag = u"</ENTRY>";
        qsizetype end = collection.indexOf(close_tag, gt);
        qsizetype element_end = end + close_tag.size();
        // An entry without its own closing tag ends where the next one starts, or at the end of
        // the collection. This also sets aside the element_end worked out from an end of -1.
        if (end < 0 || (next >= 0 && next < end)) element_end = end = next < 0 ? collection.size() : next;
        // The search stops at the entry's end, or an entry without a LOCATION would take that of
        // the next. Such an entry is left out of the list.
        const qsizetype location = collection.first(end).indexOf(u"<LOCATION ", gt);
        if (location >= 0) {
            const qsizetype location_gt = tag_end(collection, location);
            if (location_gt >= 0) {
                const TextSpan tag{location, location_gt + 1};
                // The values are joined as written, with references left undecoded, because the
                // keys of the plays are compared in that form. VOLUME "HD", DIR "/:Music/:" and
                // FILE "a.mp3" give "HD/:Music/:a.mp3".
                const auto [volume, dir, file, web] =
                    tag_attributes<4>(collection, tag, {u"VOLUME=\"", u"DIR=\"", u"FILE=\"", u"WEBADDRESS=\""});
                const auto [title, artist] = tag_attributes<2>(collection, start_tag, {u"TITLE=\"", u"ARTIST=\""});
                // A streamed track's entry has no file, only its address: the key of its plays.
                QString key = value(volume) + value(dir) + value(file);
                if (key.isEmpty()) key = value(web);
                entries.append({std::move(key), TextSpan{at, element_end}, start_tag, title, artist, file, volume, dir});
            }
        }
        at = next;
    }
    return entries;
}

std::optional<TextSpan> playlist_section(QStringView content) {
    const qsizetype open = content.indexOf(u"<PLAYLISTS>");
    if (open < 0) return std::nullopt;
    const QStringView close_tag = u"</PLAYLISTS>";
    const qsizetype close = content.lastIndexOf(close_tag);
    // Covers a closing tag that is absent (-1) as well as one that stands before the opening tag.
    if (close < open) return std::nullopt;
    return TextSpan{open, close + close_tag.size()};
}

bool holds_play_history(QStringView content) {
    const std::optional<TextSpan> section = playlist_section(content);
    if (!section) return false;
    const QStringView open_tag = u"<PLAYLIST ";
    for (qsizetype at = content.indexOf(open_tag, section->start); at >= 0 && at < section->end;
         at = content.indexOf(open_tag, at + 1)) {
        const qsizetype end = tag_end(content, at);
        // A PLAYLIST tag that does not end within the section settles the answer as no, without
        // looking further.
        if (end < 0 || end > section->end) return false;
        const std::optional<TextSpan> type = tag_attribute(content, TextSpan{at, end}, u"TYPE=\"");
        if (type && content.mid(type->start, type->size()) == u"PROTOCOL") return true;
    }
    return false;
}

QList<TextSpan> playlist_entries(QStringView section) {
    const QStringView open_tag = u"<ENTRY><PRIMARYKEY";
    const QStringView close_tag = u"</ENTRY>";
    QList<TextSpan> entries;
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = section.indexOf(open_tag, from);
        if (start < 0) break;
        const qsizetype close = section.indexOf(close_tag, start + open_tag.size());
        // Gives up instead of ending the entry at the section's end, so each span returned
        // includes its closing tag.
        if (close < 0) break;  // no later entry can close either
        from = close + close_tag.size();
        entries.append({start, from});
    }
    return entries;
}

QList<qint64> start_times(QStringView text) {
    QList<qint64> times;
    for_each_number(text, START_TIME, false, [&](QStringView value, TextSpan) {
        times.append(digits_value(value));
        return true;
    });
    return times;
}

QList<TextSpan> start_time_spans(QStringView text) {
    QList<TextSpan> spans;
    // Uses the same name and rule as start_times, so item i of both lists is the same attribute.
    for_each_number(text, START_TIME, false, [&](QStringView, TextSpan span) {
        spans.append(span);
        return true;
    });
    return spans;
}

QList<double> durations(QStringView text) {
    QList<double> values;
    for_each_number(text, u"DURATION=\"", true, [&](QStringView raw, TextSpan) {
        const std::optional<double> value = decimal_value(raw);
        // Reached by values such as "1.2.3". One holding other characters, like "abc", never gets
        // here and adds nothing, so the list can be shorter than the number of entries.
        if (!value) throw Failure(QStringLiteral("track duration \"%1\" is not a number").arg(raw));
        values.append(*value);
        return true;
    });
    return values;
}

std::optional<qint64> first_start_time(QStringView text) {
    std::optional<qint64> first;
    for_each_number(text, START_TIME, false, [&](QStringView value, TextSpan) {
        first = digits_value(value);
        // Returning false ends the scan at the first start time; the readers that collect a list
        // return true to go on.
        return false;
    });
    return first;
}

std::optional<QString> start_date(QStringView text) {
    std::optional<QString> date;
    for_each_number(text, u"STARTDATE=\"", false, [&](QStringView value, TextSpan) {
        // Kept as text, just as written, and not checked to be a date.
        date = value.toString();
        return false;
    });
    return date;
}

std::optional<int> entry_deck(QStringView entry) {
    std::optional<int> deck;
    for_each_number(entry, u"DECK=\"", false, [&](QStringView value, TextSpan) {
        // The value is capped while still 64 bits wide, so 3000000000 becomes 2147483647 instead
        // of wrapping in the cast.
        deck = int(std::min<qint64>(digits_value(value), std::numeric_limits<int>::max()));
        return false;
    });
    return deck;
}

// Counts opening tags alone, so an entry that never closes is counted here but missing from
// playlist_entries.
qsizetype entry_count(QStringView text) { return text.count(u"<ENTRY><PRIMARYKEY"); }

qint64 HistoryStamp::time_of_day() const {
    // 21h30m05s gives 75600 + 1800 + 5 = 77405. The pattern fixes two digits a part but no range,
    // so the result can exceed a day.
    return digits_value(hour) * 3600 + digits_value(minute) * 60 + digits_value(second);
}

std::optional<HistoryStamp> history_stamp(const QString& base_name) {
    // The stamp may stand anywhere in the name; other text before or after it does not matter.
    const QRegularExpressionMatch m = stamp_re(Qt::CaseInsensitive).match(base_name);
    if (!m.hasMatch()) return std::nullopt;
    return stamp_of(m);
}

QList<HistoryStamp> history_stamps(const QString& text, Qt::CaseSensitivity cs) {
    QList<HistoryStamp> stamps;
    auto it = stamp_re(cs).globalMatch(text);
    while (it.hasNext()) stamps.append(stamp_of(it.next()));
    return stamps;
}

}  // namespace quillory
