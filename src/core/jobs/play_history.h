#pragma once
// The one refusal of an .nml that holds no play history (a collection or playlist export),
// in the words the window and the command line share.

#include <QString>
#include <QStringView>
#include <optional>

namespace quillory {

// "<file name> holds no play history." for a history text without Traktor's play history;
// absent when it holds one.
std::optional<QString> no_play_history(const QString& path, QStringView text);

}  // namespace quillory
