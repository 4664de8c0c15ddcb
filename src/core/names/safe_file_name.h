#pragma once
// A fake name becomes the name of a link in the user's music folder and a line of the
// sidecar. Names typed in the editor or read from a list are not cleaned, so before such a
// name touches the disk it is made a plain file name: it can never name a sub-folder, the
// folder itself or its parent.

#include <QString>

namespace quillory {

// The nine characters / \ : * ? " < > | become "-"; a name that is then empty becomes
// "untitled", and "." or ".." become "-". Every other character stays as it is.
QString safe_file_name(const QString& fake_name);

}  // namespace quillory
