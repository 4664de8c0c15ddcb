#pragma once
// The record of a mockup's links, written with the mockup and beside it: the one account of
// what a mockup made or used in the music folders, so that a clean-up removes exactly that.
// It is written before the first link, as a run in progress that lists every link the run
// is about to make, and written again complete together with the mockup. Indented JSON, for
// other tools and for a person to read:
//   {"history": "<the source's file name>", "complete": true,
//    "links": [{"link": "<path>", "target": "<path>"}, …]}

#include <QList>
#include <QString>

namespace quillory {

// Both paths absolute, without "." or "..".
struct RecordedLink {
    QString link;
    QString target;
    bool operator==(const RecordedLink&) const = default;
};

struct LinkRecord {
    QString history;  // the file name of the history the mockup was made from
    QList<RecordedLink> links;
    // False while its run is in progress, or when the run never finished: then no mockup
    // stands for it, and its links go. A record written before this member is complete.
    bool complete = true;
    bool operator==(const LinkRecord&) const = default;
};

QString link_record_text(const LinkRecord& record);

// Throws Failure when the text is no such record: not JSON, a member missing or of another
// type, or a path that is not absolute.
LinkRecord parse_link_record(const QString& text);

// The record file's content; throws Failure when it cannot be read or is no record.
LinkRecord read_link_record(const QString& path);

// Whether the link is still a symbolic link to its recorded target. One that the user has
// pointed elsewhere or replaced by a file is theirs now.
bool still_recorded(const RecordedLink& link);

}  // namespace quillory
