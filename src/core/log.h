#pragma once
// The one way engine code reports progress: a (message, tag) pair. The tag is a type inside
// the program; its text ("normal", "ok", …) appears only where a line leaves it (the output
// pane's colours, the command line's JSON log).

#include <QString>
#include <functional>

namespace quillory {

enum class LogTag { normal, ok, warn, path, section };

inline QString log_tag_text(LogTag tag) {
    switch (tag) {
        case LogTag::ok: return QStringLiteral("ok");
        case LogTag::warn: return QStringLiteral("warn");
        case LogTag::path: return QStringLiteral("path");
        case LogTag::section: return QStringLiteral("section");
        case LogTag::normal: break;
    }
    return QStringLiteral("normal");
}

using LogFn = std::function<void(const QString& message, LogTag tag)>;

}  // namespace quillory
