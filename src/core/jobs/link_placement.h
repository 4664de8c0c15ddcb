#pragma once
// The fake links of one run, placed beside the real audio files. Each music folder is listed
// once, so that a link's name is unique there as a Mac's disk compares names; nothing that
// was there before the run is removed or replaced. Every link is claimed first and made
// after, so that the record of the run can list them all before the first one exists.

#include "core/jobs/link_record.h"
#include "core/names/link_name.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillory {

// Kept: a link of that name to the file was there already (a link that a mockup of the
// history folder lists, or one this run made for an earlier play).
enum class LinkOutcome { Created, Kept, Missing, Skipped };

// Created: claimed to be made, until make_links says otherwise.
struct PlacedLink {
    LinkOutcome outcome = LinkOutcome::Missing;
    QString file_name;  // of the link, plain: what the play's key names
    QString reason;     // for Skipped
    QString path;       // of the link; empty for a play that names no file
};

// From the last point of the file name, lower case; ".mp3" when there is none. A stem file
// keeps its double ending, by which players know it.
QString link_extension(const QString& file_name);

class LinkPlacer {
public:
    // `recorded`: the links that the records of the history folder's mockups list, by link
    // path. Only these may serve this run too: any other link already there, even to the very
    // file, may be the user's or another folder's mockup's, and a clean-up of this mockup
    // must never take it. With `links_dir` every link goes there; without, beside its real file.
    explicit LinkPlacer(QHash<QString, QString> recorded = {}, std::optional<QString> links_dir = std::nullopt);

    // Claims a link named after `name` (a safe file name) beside real_path (or in the links
    // folder), pointing to it; a missing real file gets no link but still a file name.
    PlacedLink claim(const QString& name, const QString& real_path);

    // Makes every link claimed to be made, in the order claimed.
    void make_links();

    // What became of the link at the claim's path.
    const PlacedLink& placed(const QString& link_path) const { return *placed_.constFind(link_path); }

    // The links this run created, for taking them back when the job fails.
    const QList<RecordedLink>& made() const { return made_; }
    // Every link this run claims to make or keeps (after make_links: made or kept), each
    // once, in the order of their first plays: what the mockup's record lists.
    QList<RecordedLink> links() const;

private:
    LinkFolder& folder(const QString& music_dir);

    QHash<QString, QString> recorded_;          // link path -> target
    std::optional<QString> links_dir_;
    QHash<QString, LinkFolder> folders_;        // by folder
    QHash<QString, PlacedLink> placed_;         // by link path: a file played twice links once
    struct Claimed {
        QString path;           // as placed_ keys it
        RecordedLink recorded;  // as the record names it
    };
    QList<Claimed> claimed_;                    // to be made or kept, by first play
    QList<RecordedLink> made_;
};

}  // namespace quillory
