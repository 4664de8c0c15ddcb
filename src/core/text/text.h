#pragma once
// Code-point helpers, and the few text rules that several modules share (words, lines,
// order). Every length, position and cut that Quillory defines counts Unicode code points,
// never UTF-16 units: an emoji is one character.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <string>

namespace quillory::text {

std::u32string code_points(const QString& s);
QString from_code_points(std::u32string_view cps);

// Number of code points.
qsizetype length(const QString& s);

// The first n code points (all of s when it is shorter).
QString left(const QString& s, qsizetype n);

// s cut to at most width code points, then padded on the right with spaces to width.
QString cut_pad(const QString& s, qsizetype width);

// The code point starting at UTF-16 index i, and the index just after it.
char32_t code_point_at(QStringView s, qsizetype i, qsizetype* next = nullptr);

// Order of code points, not of UTF-16 units: a character beyond the BMP sorts after every
// BMP character, as it does in UTF-8 and UTF-32.
bool code_point_less(QStringView a, QStringView b);

// The words of s: the runs between runs of Unicode white space.
QStringList words(const QString& s);

// The lines of text (split at LF), each trimmed, blank ones left out.
QStringList non_blank_lines(QStringView text);

// Edited names, one a line and each line a track: lines trimmed, a blank line kept in its
// place (its track gets a name of its own later), blank lines at the end left out.
QStringList edited_name_lines(QStringView text);

// A control character (tab, line feed, NUL, …) or the line or paragraph separator U+2028,
// U+2029: what would break a list of one name per line.
bool breaks_line(QChar c);

// Full case folding: the simple folding of every code point, and the foldings that turn one
// letter into several (ß and ẞ into "ss", the ligatures ﬀ … ﬆ into their letters, İ into
// "i" and a combining dot above, ŉ into "ʼn"…), so that "STRASSE" and "straße" fold alike.
QString full_case_fold(const QString& s);

// A name fit for a list of one name per line (the editor, the command line, the AI prompt):
// every such character and every run of spaces made one space, the ends trimmed.
QString one_line(const QString& name);

// Text with its XML character and entity references decoded, in one pass: a decoded "&" never
// starts another reference, and a reference to no XML character stays as written.
QString xml_unescape(QStringView text);

}  // namespace quillory::text
