#pragma once
// The stock of ready-made fake names of one run: the built-in list first, then names invented
// from it (the artist of one entry with the title of another). A name is handed out at most
// once a run, and never one that shows a real text of the set.

#include "core/text/real_text_finder.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace quillory {

// Fake names of a name list file: lines trimmed, blank ones skipped, nothing else
// touched (a byte-order mark stays in the first name). Throws Failure.
QStringList read_name_list(const QString& path);

// The built-in list: the file beside the program, or, when that is missing, unreadable or
// empty, the copy compiled into it.
QStringList builtin_name_list();
// The same with the file beside the program at `beside`.
QStringList builtin_name_list(const QString& beside);

class NameStock {
public:
    NameStock(const QStringList& list, text::RealTextFinder real);

    // The next list name not handed out yet that shows no real text; once the list is used
    // up, an invented one.
    QString next();
    // Every list name not handed out yet that shows no real text, in list order, all handed out.
    QStringList rest_of_list();
    // A name that reached the run by other means: the stock never hands it out.
    void mark_used(const QString& name);

private:
    bool take(const QString& name);
    QString invented();

    QStringList list_;
    QSet<QString> list_names_;  // folded
    qsizetype next_in_list_ = 0;
    text::RealTextFinder real_;
    QSet<QString> used_;  // folded
    // Invented names: every artist × title pair drawn once a round in random order (a
    // Fisher–Yates shuffle that keeps only the places it moved), round 2 onwards with " 2"…
    QStringList artists_, titles_;
    qint64 drawn_ = 0;
    QHash<qint64, qint64> moved_;
    int round_ = 1;
    bool round_gave_ = false;
    int stand_ins_ = 0;
};

}  // namespace quillory
