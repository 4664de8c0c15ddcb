// The history readers over any text: tracks, keys, sections, entries, times, durations,
// dates, decks and stamps. Nothing may crash; a duration that is no number may only throw.
// The end of each tag agrees with a small attribute parser of the target's own.
#include "core/failure.h"
#include "core/history/history_reading.h"
#include "core/history/player_view.h"

#include <cstdint>
#include <cstdlib>

using namespace quillory;

namespace {

// A tag ends at the first ">" outside its values; a value follows "=" (white space allowed
// between) in double or single quotes and runs to the same quote. -1 when it does not end.
qsizetype reference_tag_end(QStringView text, qsizetype start) {
    enum class State { outside, after_equals, in_value } state = State::outside;
    QChar quote;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text[i];
        if (state == State::in_value) {
            if (c == quote) state = State::outside;
            continue;
        }
        if (state == State::after_equals) {
            if (c.isSpace()) continue;
            if (c == u'"' || c == u'\'') {
                quote = c;
                state = State::in_value;
                continue;
            }
            state = State::outside;
        }
        if (c == u'>') return i;
        if (c == u'=') state = State::after_equals;
    }
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    for (qsizetype at = text.indexOf(QLatin1Char('<')), n = 0; at >= 0 && n < 64; at = text.indexOf(QLatin1Char('<'), at + 1), ++n)
        if (tag_end(text, at) != reference_tag_end(text, at)) std::abort();

    const QList<HistoryTrack> tracks = get_history_tracks(text, ALL_TRACKS);
    for (const HistoryTrack& t : tracks) {
        if (t.key.text().isEmpty() || !t.key.text().endsWith(t.filename)) std::abort();
        if (t.key.is_streamed() != t.key.text().contains(QLatin1String("://"))) std::abort();
        if (t.key.is_streamed() && (t.key.music_file_path() || t.key.renamed(QStringLiteral("x")) != t.key.text())) std::abort();
        (void)t.key.music_file_path();
        (void)t.key.folder_text();
    }
    if (get_history_tracks(text, 3).size() != std::min<qsizetype>(3, tracks.size())) std::abort();

    if (const std::optional<TextSpan> span = playlist_section(text)) {
        if (span->start < 0 || span->end > text.size() || span->start > span->end) std::abort();
        const QStringView section = QStringView(text).mid(span->start, span->size());
        for (const TextSpan& e : playlist_entries(section)) {
            if (e.start < 0 || e.end > section.size() || e.start > e.end) std::abort();
            (void)entry_deck(section.mid(e.start, e.size()));
        }
    }
    const QList<qint64> times = start_times(text);
    if (start_time_spans(text).size() != times.size()) std::abort();
    if (first_start_time(text) != (times.isEmpty() ? std::nullopt : std::optional(times.first()))) std::abort();
    try {
        (void)durations(text);
    } catch (const Failure&) {
    }
    // Every play of the player's view finds an entry located at its own key, or none.
    const PlayerView view = player_view_of_text(text);
    for (const PlayerRow& row : view.rows) {
        if (row.entry < -1 || row.entry >= view.entries.size()) std::abort();
        if (row.entry >= 0 && view.entries.at(row.entry).location != row.key) std::abort();
        for (const auto& [name, value] : view.entries.value(row.entry < 0 ? 0 : row.entry).fields()) (void)value;
    }
    (void)start_date(text);
    (void)entry_count(text);
    (void)history_stamp(text.left(200));
    (void)history_stamps(text, Qt::CaseInsensitive);
    return 0;
}
