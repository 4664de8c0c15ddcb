#pragma once
// The generation's last step: the written mockup read back by a real XML reader, which
// shares nothing with the text rules that wrote it, to tell whether it plays and whether
// any real name is left in it.

#include "core/log.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>

namespace quillory {

// What must not be left in the mockup, as plain text (escapes decoded).
struct RealNames {
    QSet<QString> file_names;                        // of the history's plays and collection entries
    QSet<std::pair<QString, QString>> title_artist;  // the collection entries' TITLE and ARTIST
};

struct MockupCheck {
    qsizetype entries = 0;   // playlist entries read
    qsizetype streamed = 0;  // of them, plays of a streamed track
    QStringList problems;    // one line each, in the order found
};

// Reads the mockup file and reports: not well-formed; a PLAYLIST whose ENTRIES differs from
// the entries it holds; a play whose key does not lead to an existing link to an existing
// file, or is not an address of streamed_keys (plain keys: what the source streamed); a real
// file name as a FILE value or as the last piece of a file's key; a collection entry whose
// TITLE and ARTIST together are still a real pair; when the mockup has a collection, a play of
// listed_keys (plain keys) whose key no collection entry's location gives.
MockupCheck check_mockup(const QString& mockup_path, const RealNames& real, const QSet<QString>& listed_keys = {},
                         const QSet<QString>& streamed_keys = {});

// The closing log lines: the "ok" line when there is no problem, else at most five "warn"
// lines and one more that counts the rest.
QList<std::pair<QString, LogTag>> mockup_check_lines(const MockupCheck& check);

}  // namespace quillory
