#pragma once
// Turns a display name as found in a history file (track number, underscores,
// edition remarks, featuring credits) into a plain "artist - title" that is also
// safe as a file name.

#include <QRegularExpression>
#include <QString>

namespace quillory {

// A bracketed edition remark that fills its brackets, e.g. "(Remastered 2011)", "[HD]".
const QRegularExpression& bloat_patterns();
// A bracketed featuring credit, up to the first closing bracket, e.g. "(feat. X)".
const QRegularExpression& feat_pattern();

// "&amp;" -> "and", "&quot;" deleted, "&#39;" -> "'", in this order.
QString unescape_name(const QString& name);

QString sanitize_track_name(const QString& name);

}  // namespace quillory
