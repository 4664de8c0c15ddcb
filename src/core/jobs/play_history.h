#pragma once
// The one refusal of an .nml that holds no play history (a collection or playlist export),
// in the words the window and the command line share.

#include "core/result.h"

#include <QString>
#include <QStringView>

namespace quillory {

// A history text that holds Traktor's play history; the reason "<file name> holds no play
// history." for one without.
Result<void> check_play_history(const QString& path, QStringView text);

}  // namespace quillory
