// The rewriters over any text: renaming against the literal first-occurrence rule (texts whose
// collection locates no file; the rule by location is checked in the unit tests), the
// collection cut to the played files and given the fake tags, the playlist cut or lengthened,
// start times shifted, the end time and the base name of a mockup.
// Numbers come from the end of the input, so that a history file is a good seed as it is.
#include "core/failure.h"
#include "core/history/history_reading.h"
#include "core/history/playlist_rewrite.h"
#include "core/history/time_rewrite.h"
#include "core/text/real_text_finder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

using namespace quillory;

namespace {

// What the renaming promises to equal: for each track in order, the first FILE="…" still
// present, then the first KEY="…", replaced literally.
QString rename_literally(QString text, const QList<TrackRename>& renames) {
    const auto replace_first = [&text](const QString& from, const QString& to) {
        if (const qsizetype at = text.indexOf(from); at >= 0) text.replace(at, from.size(), to);
    };
    for (const TrackRename& r : renames) {
        replace_first("FILE=\"" + r.filename + "\"", "FILE=\"" + escape_attribute(r.fake_file_name) + "\"");
        replace_first("KEY=\"" + r.key + "\"", "KEY=\"" + r.new_key + "\"");
    }
    return text;
}

const QStringList TRICKY_NAMES = {"A &amp; \"B\" <C>", "FILE=\"x\"", "KEY=\"", "", "Same"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int n = in.ConsumeIntegralInRange(-2, 60);
    const qint64 start_nudge = in.ConsumeIntegralInRange<qint64>(-200000, 200000);
    const qint64 end_nudge = in.ConsumeIntegralInRange<qint64>(-200000, 200000);
    const int requested = in.ConsumeIntegralInRange(1, 300);
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QString text = QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
    const QString base_name = text.left(60);
    const LogFn quiet = [](const QString&, LogTag) {};

    // Fake names from the text itself and a few that hold quotes and escapes, repeats included.
    // Every third new key keeps a raw quote, which only the plain scan of the renaming handles.
    const QList<HistoryTrack> tracks = get_history_tracks(text, 200);
    QList<TrackRename> renames;
    QStringList extra_keys;
    QHash<QString, QString> tag_names;
    QSet<QString> played, every_other;
    QStringList file_names = TRICKY_NAMES;  // the real texts the tags must not show
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const HistoryTrack& t = tracks.at(i);
        const QString fake = i % 2 ? TRICKY_NAMES.at(i % TRICKY_NAMES.size()) : tracks.at((i + 1) % tracks.size()).filename;
        renames.append({t.filename, t.key.text(), fake, i % 3 == 2 ? QStringLiteral("V/:\"") + fake : t.key.renamed(fake)});
        extra_keys.append(renames.last().new_key);
        tag_names.insert(t.key.text(), fake);
        played.insert(t.key.text());
        file_names.append(t.filename);
        if (i % 2 == 0) every_other.insert(t.key.text());
    }
    const QList<CollectionEntry> collection = collection_entries(text);
    // Renamed whatever the collection holds; compared where the literal rule is the whole rule.
    const QString renamed = rename_tracks(text, renames);
    if (collection.isEmpty() && renamed != rename_literally(text, renames)) std::abort();

    // Keeping every listed file changes nothing; keeping fewer never adds an entry, and the
    // fake tags neither add nor take one.
    QSet<QString> listed = played;
    for (const CollectionEntry& e : collection) listed.insert(e.key);
    if (keep_collection_entries(text, listed) != text) std::abort();
    const QString kept = keep_collection_entries(text, every_other);
    const qsizetype kept_entries = collection_entries(kept).size();
    if (kept_entries > collection.size()) std::abort();
    const QString tagged = set_collection_tags(kept, tag_names, text::RealTextFinder({.others = file_names}));
    if (collection_entries(tagged).size() != kept_entries) std::abort();

    // A copy of an entry adds one entry per copy of a listed key, and each copy locates its file.
    QList<EntryCopy> copies;
    qsizetype listed_copies = 0;
    QSet<QString> copied;
    for (const CollectionEntry& e : collection) {
        if (!e.file || copied.contains(e.key)) continue;
        copied.insert(e.key);
        copies.append({e.key, QStringLiteral("copy.mp3")});
        ++listed_copies;
    }
    if (collection_entries(add_collection_entries(text, copies)).size() != collection.size() + listed_copies) std::abort();
    (void)check_end_nudge(text, -qint64(n) * 60);

    try {
        (void)_set_playlist_entries(text, n, n > tracks.size() ? extra_keys : QStringList());
    } catch (const Failure&) {
    }

    const QString shifted = shift_start_times(text, start_nudge, end_nudge, quiet);
    if (start_times(shifted).size() != start_times(text).size()) std::abort();
    // Without a nudge the text stays as it was, whatever its times.
    if (start_nudge == 0 && end_nudge == 0 && shifted != text) std::abort();
    if (start_nudge != 0 || end_nudge != 0)
        for (const qint64 t : start_times(shifted))
            if (t < 0 || t > 86399) std::abort();

    try {
        const qint64 offset = shutdown_offset(text, base_name);
        const std::optional<QString> prefix = fake_prefix(text.mid(0, 4), text.mid(4, 2), text.mid(6, 2), base_name);
        const QString end = mockup_end_time(shifted, prefix.value_or(base_name), requested,
                                            static_cast<int>(tracks.size()), offset, quiet);
        (void)mockup_base_name(base_name, end);
    } catch (const Failure&) {
    }
    (void)mockup_base_name(base_name, std::nullopt);
    return 0;
}
