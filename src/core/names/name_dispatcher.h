#pragma once
// The one place where a name method runs.

#include "core/ai/ai_clients.h"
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
// An AI method counts the names as they arrive (a Progress of "names" on the log), and a
// cancel stops its requests and ends the method with Cancelled: nothing of a cancelled
// answer is used.
std::optional<QStringList> _generate_names(const NameChoice& choice, const QStringList& raw_names,
                                           const QStringList& real_names, const JobLog& log, NameStock& stock,
                                           const Cancel& cancel = {});


}  // namespace quillory
