#pragma once
// The generation's last step: the written mockup read back by a real XML reader, which
// shares nothing with the text rules that wrote it, to tell whether it plays and whether
// any real name is left in it.

#include "core/log.h"
#include "core/text/real_text_finder.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>

namespace quillory {

// What a play of the mockup must reach: the real file that the history played at its place
// (for a repeat, the play it repeats), or the address of a streamed track, which it keeps.
struct OwnPlay {
    bool streamed = false;
    QString target;  // the real file's path, or the address as plain text
};

struct MockupCheck {
    qsizetype entries = 0;   // playlist entries read
    qsizetype streamed = 0;  // of them, plays of a streamed track
    QStringList problems;    // one line each, in the order found
};

// Reads the mockup file and its sidecar and reports: not well-formed; a PLAYLIST whose ENTRIES
// differs from the entries it holds; a play whose key does not lead to an existing link to an
// existing file, or, streamed, is not its own address; a play whose link leads to another file
// than own[k] (the play's own, in play order); when the mockup has a collection, a play of
// listed_keys (plain keys) whose key no collection entry's location gives; and each real text
// that a name shows, as whole words: in the last piece of a file's key, in the TITLE, ARTIST,
// FILE, album TITLE or any INFO text of a collection entry (counted as the name of the first
// play of its file), or in a sidecar line; last, each real text that the folders of a file's
// key show, once, at its first play (the volume and the standard folders of a Mac's disk and
// home that lead to the music aside).
MockupCheck check_mockup(const QString& mockup_path, const QString& sidecar_path, const text::RealTextFinder& real,
                         const QList<OwnPlay>& own, const QSet<QString>& listed_keys = {});

// The closing log lines: the "ok" line when there is no problem, else at most five "warn"
// lines and one more that counts the rest.
QList<std::pair<QString, LogTag>> mockup_check_lines(const MockupCheck& check);

}  // namespace quillory
