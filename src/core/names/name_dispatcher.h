#pragma once
// The one place where a name method runs.

#include "core/ai/ai_clients.h"
#include "core/cancel.h"
#include "core/log.h"
#include "core/names/name_method.h"
#include "core/names/name_stock.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quillory {

// Runs a name method, then the chaos boosters; every name leaves as text (the history's
// escapes decoded) on one line. Untouched names, the AI fallback and "txt_default" draw from
// the run's stock. nullopt = the empty result: the custom list was not found, and the log says so.
// An AI method reports the names arrived so far to progress, and a cancel stops its requests
// and ends the method with Cancelled: nothing of a cancelled answer is used.
std::optional<QStringList> _generate_names(NameMethod method, const QString& custom_txt,
                                           const QStringList& raw_names, const QStringList& real_names,
                                           bool post_cross, bool post_scramble, const LogFn& log,
                                           NameStock& stock, const Cancel& cancel = {},
                                           const NamesProgress& progress = {});


}  // namespace quillory
