#pragma once
// Strict UTF-8 file reading and writing: a file that is not UTF-8 is an error,
// never silently patched with replacement characters.

#include <QString>

namespace quillory {

// Whole file as text; a byte-order mark stays as the first character.
// Throws Failure when the file cannot be opened or is not valid UTF-8.
QString read_utf8_file(const QString& path);

// Same, with CR LF and lone CR turned into LF (history files).
QString read_text_lf(const QString& path);

// Writes text as UTF-8, replacing any file of that name. Throws Failure.
void write_utf8_file(const QString& path, const QString& text);

}  // namespace quillory
