#include "core/jobs/real_texts.h"

#include "core/history/playlist_rewrite.h"
#include "core/text/artist_title.h"

#include <QSet>

namespace quillory {

text::RealTextFinder real_text_finder(QStringView content, const QList<CollectionEntry>& collection,
                                      const QList<HistoryTrack>& plays) {
    text::RealTexts texts;
    QSet<QString> played;
    for (const HistoryTrack& play : plays) {
        played.insert(play.key.text());
        QString name = xml_unescape(play.name);
        // A stem file's name ends in ".stem.mp4" or ".stem.m4a": what comes before names the
        // track, and the link keeps that ending.
        for (const QLatin1String ending : {QLatin1String(".mp4"), QLatin1String(".stem")})
            if (name.endsWith(ending, Qt::CaseInsensitive)) name.chop(ending.size());
        // A file named as "artist - title" credits its artists and titles its track.
        if (const auto parts = text::split_artist_title(name)) {
            texts.credits.append(parts->artist);
            texts.titles.append(parts->title);
        }
        texts.others.append(name);
    }
    const auto value = [content](const TextSpan& span) { return xml_unescape(content.mid(span.start, span.size())); };
    for (const CollectionEntry& entry : collection) {
        if (!played.contains(entry.key)) continue;
        if (entry.title) texts.titles.append(value(*entry.title));
        if (entry.artist) texts.credits.append(value(*entry.artist));
        // A comment is the DJ's own note, not the track's name.
        for (const TagAttribute& detail : detail_attributes(content, entry)) {
            if (!is_identifying(detail) || detail.name == u"COMMENT") continue;
            const bool credit = detail.tag == u"INFO" && (detail.name == u"REMIXER" || detail.name == u"PRODUCER");
            (credit ? texts.credits : texts.others).append(value(detail.value));
        }
    }
    return text::RealTextFinder(texts);
}

text::RealTextFinder history_real_text_finder(QStringView content) {
    return real_text_finder(content, collection_entries(content), get_history_tracks(content, ALL_TRACKS));
}

QStringList real_text_lines(const QStringList& names, const text::RealTextFinder& real) {
    QStringList lines;
    for (const QString& name : names)
        if (const QStringList found = real.found_in(name); !found.isEmpty())
            lines.append(QStringLiteral("  %1  (“%2”)").arg(name, found.join(QStringLiteral("”, “"))));
    return lines;
}

}  // namespace quillory
