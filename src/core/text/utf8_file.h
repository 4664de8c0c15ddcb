#pragma once
// Strict UTF-8 file reading: a file that is not UTF-8 is an error,
// never silently patched with replacement characters.

#include <QString>

namespace quillory {

// The largest file read as text: a history of many thousand tracks is a few MB.
inline constexpr qint64 MAX_TEXT_FILE_BYTES = 512LL * 1024 * 1024;

// Whole file as text; a byte-order mark stays as the first character. Only a regular file
// (also through a link) of at most MAX_TEXT_FILE_BYTES is read, so that a pipe cannot hang
// the reader and a device cannot fill the memory. Throws Failure when the file is something
// else, cannot be opened or read, or is not valid UTF-8.
QString read_utf8_file(const QString& path);

// Same, with CR LF and lone CR turned into LF (history files).
QString read_text_lf(const QString& path);

}  // namespace quillory
