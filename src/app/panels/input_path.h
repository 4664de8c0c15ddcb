#pragma once
// Paths as they arrive from a drop or a paste: braces, quotes and shell escapes removed.

#include <QString>
#include <QStringList>

namespace quillory::ui {

// Trims white space, then every ' and " at both ends, then turns each "\ " into " ".
QString clean_input_path(const QString& raw);

// The history named on the command line (`quillory PATH.nml`), made absolute; empty when
// there is none. The process serial number that older macOS Finders pass ("-psn_…") is
// no path.
QString history_argument(const QStringList& arguments);

// A dropped text: trimmed, one enclosing pair of braces removed (the form a path with
// spaces is dropped in), then cleaned as above. Several dropped paths stay one text.
QString dropped_text_path(const QString& text);

}  // namespace quillory::ui
