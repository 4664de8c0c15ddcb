#pragma once
// The fake links of one run, placed beside the real audio files. Each music folder is listed
// once, so that a link's name is unique there as a Mac's disk compares names; nothing that
// was there before the run is removed or replaced.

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

struct PlacedLink {
    LinkOutcome outcome = LinkOutcome::Missing;
    QString file_name;  // of the link, plain: what the play's key names
    QString reason;     // for Skipped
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

    // A link named after `name` (a safe file name) beside real_path (or in the links folder),
    // pointing to it; a missing real file gets no link but still a file name.
    PlacedLink place(const QString& name, const QString& real_path);

    // Paths of the links this run created, for taking them back when the job fails.
    const QStringList& made() const { return made_; }
    // Every link this run created or kept, each once, in the order of their first plays:
    // what the mockup's record lists.
    const QList<RecordedLink>& links() const { return links_; }

private:
    LinkFolder& folder(const QString& music_dir);

    QHash<QString, QString> recorded_;          // link path -> target
    std::optional<QString> links_dir_;
    QHash<QString, LinkFolder> folders_;        // by folder
    QHash<QString, PlacedLink> placed_;         // by link path: a file played twice links once
    QStringList made_;
    QList<RecordedLink> links_;
};

}  // namespace quillory
