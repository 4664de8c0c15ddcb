#pragma once
// Code-point helpers. Every length, position and cut that Quillory defines counts
// Unicode code points, never UTF-16 units: an emoji is one character.

#include <QString>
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
char32_t code_point_at(const QString& s, qsizetype i, qsizetype* next = nullptr);

}  // namespace quillory::text
