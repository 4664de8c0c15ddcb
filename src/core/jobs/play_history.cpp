/*
 * Turns a history text without any play history into a reason that shows the bare file name.
 */
#include "core/jobs/play_history.h"

#include "core/history/history_reading.h"

#include <QFileInfo>

namespace quillory {

Result<void> check_play_history(const QString& path, QStringView text) {
    if (holds_play_history(text)) return {};
    return Reason{QFileInfo(path).fileName() + QStringLiteral(" holds no play history.")};
}

}  // namespace quillory
