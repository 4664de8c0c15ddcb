#pragma once
// The fake links of one run, placed beside the real audio files. Each music folder is listed
// once, so that a link's name is unique there as a Mac's disk compares names; nothing that
// was there before the run is removed or replaced.

#include "core/names/link_name.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillory {

// Kept: a link of that name to the file was there already (or this run made it for an
// earlier play).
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
    // Links beside their real files, or all in links_dir.
    explicit LinkPlacer(std::optional<QString> links_dir = std::nullopt) : links_dir_(std::move(links_dir)) {}

    // A link named after `name` (a safe file name) beside real_path (or in the links folder),
    // pointing to it; a missing real file gets no link but still a file name.
    PlacedLink place(const QString& name, const QString& real_path);

    // Paths of the links this run created, for taking them back when the job fails.
    const QStringList& made() const { return made_; }

private:
    LinkFolder& folder(const QString& music_dir);

    std::optional<QString> links_dir_;
    QHash<QString, LinkFolder> folders_;      // by folder
    QHash<QString, PlacedLink> placed_;       // by link path: a file played twice links once
    QStringList made_;
};

}  // namespace quillory
