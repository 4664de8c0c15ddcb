#pragma once
// The one place where a name method runs.

#include "core/cancel.h"
#include "core/log.h"
#include "core/choices/choices.h"
#include "core/names/name_stock.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quillory {

// Runs the chosen method, then its chaos boosters; every name leaves as text (the history's
// escapes decoded) on one line. Untouched names, the AI fallback and "txt_default" draw from
// the run's stock. nullopt = the empty result: the custom list was not found, and the log says so.
// A request to an AI service is reported as a wait on it; a cancel stops it, and the names
// then fall back as on any failure of the service.
std::optional<QStringList> _generate_names(const NameChoice& choice, const QStringList& raw_names,
                                           const QStringList& real_names, const JobLog& log, NameStock& stock,
                                           const Cancel& cancel = {});


}  // namespace quillory
