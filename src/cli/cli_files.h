#pragma once
// The file work of quillory-cli around the jobs: the files of a history folder, the clean-up
// before a new mockup, the report of what a clean-up would do, and the edited-names file.

#include "core/log.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quillory::cli {

// A history that cannot be read, or holds no play history, as the window refuses it when it
// loads: true after the line that says why.
bool refused_history(const QString& nml_path, const LogFn& log);

// --clean-first: when the history's folder holds a mockup, the clean-up the window does
// before a new mockup on Yes; otherwise nothing. Throws Failure when a file cannot be deleted.
void clean_first(const QString& nml_path, const LogFn& log);

// What a deep clean-up of the folder would scan, remove and delete, as lines for stdout.
// Empty when the folder holds no history file to scan.
QStringList cleanup_report(const QString& folder);

// Names of an edited-names file, read like the window's name editor: each line trimmed, a
// blank line kept as the place of a track without a name; no names at all means absent. Throws Failure when unreadable.
std::optional<QStringList> read_edited_names(const QString& path);

}  // namespace quillory::cli
