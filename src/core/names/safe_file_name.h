#pragma once
// A fake name becomes the name of a link in the user's music folder and a line of the
// sidecar. Names typed in the editor, read from a list or answered by an AI service are not
// fully cleaned, so before such a name touches the disk it is made a plain file name on one
// line: it can never name a sub-folder, the folder itself or its parent, and it holds no
// control character or line break.

#include <QString>

namespace quillory {

// The nine characters that common file systems refuse in file names: / \ : * ? " < > |
bool forbidden_in_file_names(QChar c);

// The name as the sidecar and the mockup's tags show it: every control character (tab, line
// feed, carriage return, NUL, …), the line and paragraph separators U+2028 and U+2029, and the
// code points that XML 1.0 forbids (U+FFFE, U+FFFF, unpaired surrogates) become "-"; a name
// that is then empty becomes "untitled". Every other character stays as it is.
QString one_line_name(const QString& fake_name);

// one_line_name, with the nine characters / \ : * ? " < > | made "-" as well, and "." or ".."
// made "-".
QString safe_file_name(const QString& fake_name);

}  // namespace quillory
