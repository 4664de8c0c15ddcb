#pragma once
// The file work of quillory-cli around the jobs: the report of what a clean-up would do, and
// the edited-names file.

#include "core/jobs/cleanup_job.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quillory::cli {

// A history that cannot be read, or holds no play history, as the window refuses it when it
// loads: true after the line that says why.
bool refused_history(const QString& nml_path, const LogFn& log);

// What the clean-up would remove and keep, as lines for stdout: the counts of the window's
// question, then every link (with its target), file and emptied links folder that would go.
QStringList cleanup_report(const CleanupWork& work);

// Names of an edited-names file, read like the window's name editor: each line trimmed, a
// blank line kept as the place of a track without a name; no names at all means absent. Throws Failure when unreadable.
std::optional<QStringList> read_edited_names(const QString& path);

}  // namespace quillory::cli
