#pragma once
// The one place where a name method runs, plus the name list files it reads.

#include "core/cancel.h"
#include "core/log.h"
#include "core/names/name_method.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quillory {

// Fake names of a name list file: lines trimmed, blank ones skipped, nothing else
// touched (a byte-order mark stays in the first name). Throws Failure.
QStringList read_name_list(const QString& path);

// Runs a name method, then the chaos boosters. nullopt = the empty result: a name
// list was not found, and the log says so. A cancel stops a request to an AI service,
// which then falls back as on any failure of the service.
std::optional<QStringList> _generate_names(NameMethod method, const QString& custom_txt,
                                           const QStringList& raw_names, const QStringList& real_names,
                                           bool post_cross, bool post_scramble, const LogFn& log,
                                           const Cancel& cancel = {});

// The same with the built-in name list read from `builtin_list` instead of the
// resource folder, so that tests can run the swap rules and the built-in list on a list of their own.
std::optional<QStringList> _generate_names(NameMethod method, const QString& custom_txt,
                                           const QStringList& raw_names, const QStringList& real_names,
                                           bool post_cross, bool post_scramble, const LogFn& log,
                                           const QString& builtin_list, const Cancel& cancel = {});

}  // namespace quillory
