#pragma once
// The generation's last step: the written mockup read back as a player shows it and compared
// with its source's view, to tell whether every row plays and shows what its source row does,
// and whether any real name is left in it.

#include "core/history/player_view.h"
#include "core/log.h"
#include "core/text/real_text_finder.h"

#include <QString>
#include <QStringList>
#include <utility>

namespace quillory {

struct MockupCheck {
    qsizetype entries = 0;   // plays read
    qsizetype streamed = 0;  // of them, plays of a streamed track
    QStringList problems;    // one line each, in the order found
};

// What the run made the mockup to show beside its source's view.
struct MockupPlan {
    QStringList names{};        // the fake name of each row, in order
    bool links_folder = false;  // LOCATION's VOLUME and DIR name the links' own folder
    bool no_cover_art = false;  // the played entries have lost their COVERARTID
};

// Reads the mockup file and its sidecar and compares, row by row, what a player shows of the
// mockup with what it shows of the source (an added row against the row it repeats): as
// many rows; each reaches, through a link, the very file of its source row, or keeps its
// address; finds a collection entry when its source row did; shows its own fake name as title
// and artist, and every other field as the source row shows it, but the identifying ones
// (album, label, remixer, producer, mix, catalogue number, comment, the key's file piece and
// what the options hide); starts when its source row does, an added row after the row before
// it. One line for each row that disagrees, at its first difference. Then: not well-formed; a
// PLAYLIST whose ENTRIES differs from the entries it holds; each real text that a name shows,
// as whole words (the last piece of a file's key, the TITLE, ARTIST, FILE, album TITLE or any
// INFO text of its entry, its sidecar line), and one an entry no row finds shows; last, each
// real text that the folders of a file's key show, once, at its first row (the volume and the
// standard folders of a Mac's disk and home that lead to the music aside).
MockupCheck check_mockup(const QString& mockup_path, const QString& sidecar_path, const PlayerView& source,
                         const MockupPlan& plan, const text::RealTextFinder& real);

// The closing log lines: the "ok" line when there is no problem, else at most five "warn"
// lines and one more that counts the rest.
QList<std::pair<QString, LogTag>> mockup_check_lines(const MockupCheck& check);

}  // namespace quillory
