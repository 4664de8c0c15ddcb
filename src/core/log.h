#pragma once
// The one way engine code reports progress: a (message, tag) pair.
// Tags: "normal", "ok", "warn", "path", "section".

#include <QString>
#include <functional>

namespace quillory {

using LogFn = std::function<void(const QString& message, const QString& tag)>;

}  // namespace quillory
